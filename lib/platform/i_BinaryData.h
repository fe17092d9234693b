// IBinaryData: an immutable block of bytes, shared by reference count.
#pragma once

#include <cstdint>
#include <memory>

class IBinaryData {
 public:
  virtual ~IBinaryData() = default;
  // Returns the first byte, valid while the object lives; may be null for empty data.
  virtual const void* GetBuffer() const = 0;
  // Returns the number of bytes.
  virtual int32_t GetSize() const = 0;
};

using IBinaryDataPtr = std::shared_ptr<IBinaryData>;
