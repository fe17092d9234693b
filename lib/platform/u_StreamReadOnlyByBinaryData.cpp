/*
 * Points the inherited read and seek code at the buffer of FData, whose reference must last as
 * long as the stream.
 */
#include "u_StreamReadOnlyByBinaryData.h"

#include "u_Exceptions.h"

namespace {
constexpr const char* kReadOnly = "Read only stream";
}

TStreamReadOnlyByBinaryData::TStreamReadOnlyByBinaryData(IBinaryDataPtr AData)
    : FData(std::move(AData)) {
  // AData has been moved from by now, so the check looks at FData.
  Assert(FData != nullptr, "u_StreamReadOnlyByBinaryData", __LINE__);
  SetPointer(static_cast<const uint8_t*>(FData->GetBuffer()), FData->GetSize());
}

int64_t TStreamReadOnlyByBinaryData::Write(const void*, int64_t) { throw EWriteError(kReadOnly); }

void TStreamReadOnlyByBinaryData::SetSize(int64_t ANewSize) {
  if (static_cast<int32_t>(ANewSize) != FData->GetSize()) throw EWriteError(kReadOnly);
}
