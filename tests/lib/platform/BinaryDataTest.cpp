/*
 * Checks a block of bytes held in memory and a read-only stream over it. The block is copied from
 * a stream or from plain memory; the stream then reads from the block's own buffer, and an attempt
 * to change it raises EWriteError.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "u_BinaryDataByMemStream.h"
#include "u_Exceptions.h"
#include "u_StreamReadOnlyByBinaryData.h"

namespace {

TEST(BinaryData, CreateFromStreamCopiesWholeStreamWhateverItsPosition) {
  TMemoryStream source;
  source.Write("abcdef", 6);
  source.SetPosition(3);
  const IBinaryDataPtr data = TBinaryDataByMemStream::CreateFromStream(source);
  ASSERT_EQ(data->GetSize(), 6);
  EXPECT_EQ(std::memcmp(data->GetBuffer(), "abcdef", 6), 0);
  // The source is left at its end, not put back to position 3.
  EXPECT_EQ(source.GetPosition(), 6);
}

TEST(BinaryData, CreateFromMemOfNothingIsEmpty) {
  EXPECT_EQ(TBinaryDataByMemStream::CreateFromMem(0, nullptr)->GetSize(), 0);
}

TEST(StreamReadOnly, ReadsInPlaceAndRefusesEveryChange) {
  const IBinaryDataPtr data = TBinaryDataByMemStream::CreateFromMem(10, "0123456789");
  TStreamReadOnlyByBinaryData stream(data);
  // Setting the size it already has changes nothing and is allowed; one byte less or more is
  // refused.
  EXPECT_NO_THROW(stream.SetSize(10));
  for (const int64_t size : {9, 11}) {
    try {
      stream.SetSize(size);
      ADD_FAILURE() << "SetSize(" << size << ") accepted";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), "Read only stream");
    }
  }
  // Even a write of no bytes is refused.
  EXPECT_THROW(stream.Write("", 0), EWriteError);
  char buf[20];
  EXPECT_EQ(stream.Read(buf, 20), 10);
  EXPECT_EQ(stream.Read(buf, 20), 0);
  EXPECT_EQ(stream.GetMemory(), data->GetBuffer());
}

}  // namespace
