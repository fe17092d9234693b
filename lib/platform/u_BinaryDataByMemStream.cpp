/*
 * Presents a memory stream as a shared block of bytes. The two copying factories fill a new stream
 * and hand it to CreateWithOwn, which moves it into the object, so the bytes are not copied a
 * second time.
 */
#include "u_BinaryDataByMemStream.h"

IBinaryDataPtr TBinaryDataByMemStream::CreateFromStream(TStream& AStream) {
  auto copy = std::make_unique<TMemoryStream>();
  copy->CopyFrom(AStream);
  return CreateWithOwn(std::move(copy));
}

IBinaryDataPtr TBinaryDataByMemStream::CreateFromMem(int32_t ASize, const void* ABuffer) {
  auto copy = std::make_unique<TMemoryStream>();
  copy->Write(ABuffer, ASize);
  return CreateWithOwn(std::move(copy));
}

IBinaryDataPtr TBinaryDataByMemStream::CreateWithOwn(std::unique_ptr<TMemoryStream> AMemStream) {
  return std::make_shared<TBinaryDataByMemStream>(std::move(AMemStream));
}

TBinaryDataByMemStream::TBinaryDataByMemStream(std::unique_ptr<TMemoryStream> AMemStream)
    : FMemStream(std::move(AMemStream)) {}

const void* TBinaryDataByMemStream::GetBuffer() const { return FMemStream->GetMemory(); }

int32_t TBinaryDataByMemStream::GetSize() const {
  // The size is narrowed to 32 bits, so it is exact only up to 2147483647 bytes.
  return static_cast<int32_t>(FMemStream->GetSize());
}
