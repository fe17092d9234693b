#include "u_PageSalvage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "u_BtreeMetaPage.h"
#include "u_ByteOrder.h"
#include "u_Exceptions.h"
#include "u_FileDescriptor.h"

namespace {

// The page header: byte offsets of its fields, and its size, after which the index of a
// leaf page's items begins (two bytes an item, the item's offset in the page). The numbers
// on a page are in this machine's byte order: only such files are read here.
constexpr size_t kNextPageAt = 16;
constexpr size_t kEntriesAt = 20;
constexpr size_t kFreeOffsetAt = 22;  // where the items begin; on an overflow page, its data's size
constexpr size_t kTypeAt = 25;
constexpr size_t kHeaderSize = 26;

constexpr uint8_t kLeafPage = 5;
constexpr uint64_t kChainReadsPerPage = 4;
constexpr uint8_t kOverflowPage = 7;

// An item on a leaf page: its type byte at 2, the deleted mark in its top bit. A data
// item has its length at 0 and its bytes from 3; an overflow item the first page of its
// chain at 4 and the whole length at 8.
constexpr size_t kItemTypeAt = 2;
constexpr uint8_t kDeletedMark = 0x80;
constexpr uint8_t kDataItem = 1;
constexpr uint8_t kOverflowItem = 3;
constexpr size_t kDataItemHeader = 3;
constexpr size_t kOverflowPageAt = 4;
constexpr size_t kOverflowLengthAt = 8;
constexpr size_t kOverflowItemSize = 12;

std::string DamagedPage(uint32_t APage) {
  return "Value unreadable: page " + std::to_string(APage) + " is damaged";
}

// Bytes of an item: on the leaf page, or gathered from an overflow chain.
struct TItemBytes {
  const uint8_t* Data = nullptr;
  int32_t Size = 0;
};

enum class TItemRead { Read, Deleted, Damaged, Ended };

class TPageSalvage {
 public:
  TPageSalvage(const std::string& AFileName, int AFd, uint32_t APageSize, uint64_t AFileSize,
               const TOnSalvagedRecord& AOnRecord, const TOnLostRecord& AOnLost)
      : FFileName(AFileName), FFd(AFd), FPageSize(APageSize),
        FPageCount(std::min<uint64_t>(AFileSize / APageSize, UINT32_MAX)), FOnRecord(AOnRecord),
        FOnLost(AOnLost), FLeaf(APageSize), FOverflow(APageSize) {}

  TSalvageOutcome Run() {
    for (uint32_t page = 1; page < FPageCount; ++page) {
      if (ReadPage(page, FLeaf) && FLeaf[kTypeAt] == kLeafPage) SalvageLeaf(page);
    }
    return FOutcome;
  }

 private:
  // Reads page APage whole into ABuffer; returns false when the file ends before it.
  // Raises EInOutError when the system cannot read it: records that a second try may
  // still find are not to be given up for a repaired file without them.
  bool ReadPage(uint32_t APage, std::vector<uint8_t>& ABuffer) {
    const ssize_t got =
        pread(FFd, ABuffer.data(), FPageSize, static_cast<off_t>(APage) * FPageSize);
    if (got < 0) {
      throw EInOutError("cannot read page " + std::to_string(APage) + " of " + FFileName + ": " +
                        std::strerror(errno));
    }
    return got == static_cast<ssize_t>(FPageSize);
  }

  // Hands on the key/value pairs of the leaf page in FLeaf: items 0 and 1, 2 and 3, ...
  // As libdb's salvage reads it, the index ends at its count or where it meets the lowest
  // item it pointed to, so that a damaged count neither loses items nor makes ever more.
  // Where the count and the items' start agree, an item inside the index is a damaged
  // entry's and does not end it.
  void SalvageLeaf(uint32_t APage) {
    const size_t entries = ReadHostOrder<uint16_t>(FLeaf.data() + kEntriesAt);
    const size_t itemsAt = ReadHostOrder<uint16_t>(FLeaf.data() + kFreeOffsetAt);
    FIndexEnd = itemsAt <= FPageSize && kHeaderSize + 2 * entries <= itemsAt
                    ? kHeaderSize + 2 * entries
                    : 0;
    FLowestItem = FPageSize;
    for (size_t i = 0; i < entries; i += 2) {
      TItemBytes key;
      const TItemRead keyRead = ReadItem(APage, i, FKeyStore, key);
      if (keyRead == TItemRead::Ended) return;
      TItemBytes value;
      const TItemRead valueRead =
          i + 1 < entries ? ReadItem(APage, i + 1, FValueStore, value) : TItemRead::Ended;
      if (keyRead == TItemRead::Deleted || valueRead == TItemRead::Deleted) continue;
      if (keyRead == TItemRead::Damaged)
        ++FOutcome.Unreadable;
      else if (valueRead != TItemRead::Read)
        FOnLost(key.Data, key.Size,
                i + 1 < entries ? DamagedPage(FBrokenPage) : "Key without a value");
      else
        FOnRecord({key.Data, key.Size, value.Data, value.Size});
    }
  }

  // Reads item AIndex of the leaf page APage in FLeaf; the bytes of an overflow item go
  // to AStore. A damaged item leaves the page where it broke in FBrokenPage. An item lies
  // after its own place in the index, and the index ends where it meets an item.
  TItemRead ReadItem(uint32_t APage, size_t AIndex, std::vector<uint8_t>& AStore,
                     TItemBytes& AItem) {
    FBrokenPage = APage;
    const size_t slot = kHeaderSize + 2 * AIndex;
    if (slot + 2 > FLowestItem) return TItemRead::Ended;
    const size_t at = ReadHostOrder<uint16_t>(FLeaf.data() + slot);
    if (at <= slot || at + kDataItemHeader > FPageSize) return TItemRead::Damaged;
    if (at >= FIndexEnd) FLowestItem = std::min(FLowestItem, at);
    const uint8_t type = FLeaf[at + kItemTypeAt];
    if ((type & kDeletedMark) != 0) return TItemRead::Deleted;
    if (type == kDataItem) {
      const size_t size = ReadHostOrder<uint16_t>(FLeaf.data() + at);
      if (at + kDataItemHeader + size > FPageSize) return TItemRead::Damaged;
      AItem = {FLeaf.data() + at + kDataItemHeader, static_cast<int32_t>(size)};
      return TItemRead::Read;
    }
    if (type != kOverflowItem || at + kOverflowItemSize > FPageSize) return TItemRead::Damaged;
    if (!ReadChain(ReadHostOrder<uint32_t>(FLeaf.data() + at + kOverflowPageAt),
                   ReadHostOrder<uint32_t>(FLeaf.data() + at + kOverflowLengthAt), AStore))
      return TItemRead::Damaged;
    AItem = {AStore.data(), static_cast<int32_t>(AStore.size())};
    return TItemRead::Read;
  }

  // Gathers the ALength bytes of the overflow chain that starts at page AFirst into
  // AStore; returns false, with the page that broke it in FBrokenPage, when the chain is
  // not whole: a page out of the file or of another type, a loop, a length that differs,
  // or the file's reads of overflow pages used up (many items sharing one long chain).
  bool ReadChain(uint32_t AFirst, uint32_t ALength, std::vector<uint8_t>& AStore) {
    AStore.clear();
    const size_t room = FPageSize - kHeaderSize;
    uint32_t page = AFirst;
    for (uint64_t pages = 0; page != 0; ++pages) {
      FBrokenPage = page;
      if (page >= FPageCount || pages >= FPageCount || FChainReadsLeft == 0 ||
          !ReadPage(page, FOverflow) || FOverflow[kTypeAt] != kOverflowPage)
        return false;
      --FChainReadsLeft;
      const size_t size = ReadHostOrder<uint16_t>(FOverflow.data() + kFreeOffsetAt);
      if (size > room || AStore.size() + size > ALength || ALength > INT32_MAX) return false;
      AStore.insert(AStore.end(), FOverflow.begin() + kHeaderSize,
                    FOverflow.begin() + kHeaderSize + size);
      // A whole value needs no more pages, whatever a damaged last one says follows.
      if (AStore.size() == ALength) return true;
      page = ReadHostOrder<uint32_t>(FOverflow.data() + kNextPageAt);
    }
    return AStore.size() == ALength;
  }

  const std::string& FFileName;
  const int FFd;
  const uint32_t FPageSize;
  const uint32_t FPageCount;
  const TOnSalvagedRecord& FOnRecord;
  const TOnLostRecord& FOnLost;
  std::vector<uint8_t> FLeaf;
  std::vector<uint8_t> FOverflow;
  std::vector<uint8_t> FKeyStore;
  std::vector<uint8_t> FValueStore;
  uint32_t FBrokenPage = 0;
  // Every overflow page belongs to one chain, read once for each item that leads to it:
  // a few reads a page serve even copies of leaf pages, and bound the work on any file.
  uint64_t FChainReadsLeft = kChainReadsPerPage * uint64_t{FPageCount} + kChainReadsPerPage;
  size_t FIndexEnd = 0;    // of the leaf page, as its count says where the header agrees
  size_t FLowestItem = 0;  // of the items of the leaf page read so far past FIndexEnd
  TSalvageOutcome FOutcome;
};

}  // namespace

std::optional<TSalvageOutcome> SalvagePages(const std::string& AFileName,
                                            const TOnSalvagedRecord& AOnRecord,
                                            const TOnLostRecord& AOnLost) {
  const TFileDescriptor fd(open(AFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsOpen()) return TSalvageOutcome{errno, 0};
  struct stat state;
  if (fstat(fd.Get(), &state) != 0) return TSalvageOutcome{errno, 0};
  if (!S_ISREG(state.st_mode)) return TSalvageOutcome{EINVAL, 0};
  const TBtreeMetaPage meta = ReadMetaPage(fd.Get());
  if (!HasPlainPages(meta)) return std::nullopt;
  return TPageSalvage(AFileName, fd.Get(), meta.PageSize, static_cast<uint64_t>(state.st_size),
                      AOnRecord, AOnLost)
      .Run();
}
