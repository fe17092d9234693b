// TBinaryDataByMemStream: IBinaryData over a memory stream that it owns.
#pragma once

#include <memory>

#include "i_BinaryData.h"
#include "u_Stream.h"

class TBinaryDataByMemStream final : public IBinaryData {
 public:
  // Copies the whole of AStream, from its first byte; AStream is left at its end.
  static IBinaryDataPtr CreateFromStream(TStream& AStream);
  // Copies ASize bytes from ABuffer.
  static IBinaryDataPtr CreateFromMem(int32_t ASize, const void* ABuffer);
  // Takes AMemStream over without copying.
  static IBinaryDataPtr CreateWithOwn(std::unique_ptr<TMemoryStream> AMemStream);

  explicit TBinaryDataByMemStream(std::unique_ptr<TMemoryStream> AMemStream);
  const void* GetBuffer() const override;
  int32_t GetSize() const override;

 private:
  std::unique_ptr<TMemoryStream> FMemStream;
};
