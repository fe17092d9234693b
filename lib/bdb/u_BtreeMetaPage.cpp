/*
 * Decodes the start of a Berkeley DB file into its B-tree settings and judges them. ReadMetaPage
 * finds the byte order from the magic number and reads the other words accordingly; the recorded
 * page size is passed on unchecked, so HasPlainPages and PageSizeOfFile test it before relying on
 * it.
 */
#include "u_BtreeMetaPage.h"

#include <db.h>
#include <fcntl.h>
#include <unistd.h>

#include "u_ByteOrder.h"
#include "u_FileDescriptor.h"

namespace {

constexpr uint32_t kDefaultPageSize = 1024;
// Byte offsets in the meta page.
constexpr size_t kMagicAt = 12;
constexpr size_t kVersionAt = 16;
constexpr size_t kPageSizeAt = 20;
constexpr size_t kEncryptAt = 24;
constexpr size_t kMetaFlagsAt = 26;
constexpr size_t kFlagsAt = 48;
// Ends right after the four-byte flags word at 48.
constexpr size_t kReadBytes = 52;

// Returns the word at AOffset, written in this machine's byte order or, ASwapped, the other.
uint32_t Word(const uint8_t* AMeta, size_t AOffset, bool ASwapped) {
  const auto value = ReadHostOrder<uint32_t>(AMeta + AOffset);
  return ASwapped ? __builtin_bswap32(value) : value;
}

}  // namespace

TBtreeMetaPage ReadMetaPage(int AFd) {
  TBtreeMetaPage meta;
  // A file cut short after the page size still tells it; the fields after it read as 0.
  uint8_t bytes[kReadBytes] = {};
  // At least 24 bytes must arrive. The cast keeps the comparison signed, so that a failed read's
  // -1 counts as too short.
  if (pread(AFd, bytes, sizeof bytes, 0) < static_cast<ssize_t>(kPageSizeAt + 4)) return meta;
  const uint32_t magic = Word(bytes, kMagicAt, false);
  // The magic is read unswapped first, since whether it matches directly or reversed decides how
  // the later words are read.
  meta.Swapped = magic == __builtin_bswap32(DB_BTREEMAGIC);
  meta.IsBtree = magic == DB_BTREEMAGIC || meta.Swapped;
  if (!meta.IsBtree) return meta;
  meta.Version = Word(bytes, kVersionAt, meta.Swapped);
  meta.PageSize = Word(bytes, kPageSizeAt, meta.Swapped);
  meta.EncryptAlgorithm = bytes[kEncryptAt];
  meta.MetaFlags = bytes[kMetaFlagsAt];
  meta.Flags = Word(bytes, kFlagsAt, meta.Swapped);
  return meta;
}

bool IsPlausiblePageSize(uint32_t ASize) {
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1000 & 999 is
  // 992.
  return ASize >= 512 && ASize <= 65536 && (ASize & (ASize - 1)) == 0;
}

bool HasPlainPages(const TBtreeMetaPage& AMeta) {
  return AMeta.IsBtree && !AMeta.Swapped && AMeta.Version == DB_BTREEVERSION &&
         IsPlausiblePageSize(AMeta.PageSize) && AMeta.EncryptAlgorithm == 0 &&
         AMeta.MetaFlags == 0 && AMeta.Flags == 0;
}

uint32_t PageSizeOfFile(const std::string& AFileName) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO.
  const TFileDescriptor fd(open(AFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsOpen()) return kDefaultPageSize;
  const TBtreeMetaPage meta = ReadMetaPage(fd.Get());
  return meta.IsBtree && IsPlausiblePageSize(meta.PageSize) ? meta.PageSize : kDefaultPageSize;
}
