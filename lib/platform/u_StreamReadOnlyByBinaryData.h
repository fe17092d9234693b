// TStreamReadOnlyByBinaryData: a read-only stream over the bytes of an IBinaryData,
// which it keeps alive; every change of content or size raises "Read only stream".
#pragma once

#include "i_BinaryData.h"
#include "u_Stream.h"

class TStreamReadOnlyByBinaryData final : public TCustomMemoryStream {
 public:
  // REQUIRES: AData is given.
  explicit TStreamReadOnlyByBinaryData(IBinaryDataPtr AData);
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  // Accepts only the data's own size.
  void SetSize(int64_t ANewSize) override;

 private:
  IBinaryDataPtr FData;
};
