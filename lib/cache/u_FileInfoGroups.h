// TFileInfoGroups: a scan's memory of the verification records of whole groups (one cache
// root, file type and zoom level). A scan looks up the files of a group one after the
// other; once it has asked for a group often, one range read of the group answers the
// rest from memory, which spares a statement per file. A group keeps its tile blocks in
// order and their records beside them: a lookup is a binary search over 16 bytes a row,
// and a row costs no more memory than its record and its block. The owner clears the
// memory when the database may have changed. Memory is bounded: beyond a number of rows
// the groups read longest ago go first, but never those of the zoom level being read (a
// folder holds the files of one zoom level and of every type), so no group is read twice
// in a row.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

// The columns of one FileInfo row as stored.
struct TStoredFileInfo {
  int64_t ID = 0, Size = 0, CreationTime = 0, LastWriteTime = 0;
  int64_t VerifyStatus = 0, VerifyResult = 0, VerifyTime = 0;
};

// One row of a group, keyed by its tile block.
struct TGroupedFileInfo {
  int64_t X = 0, Y = 0;
  TStoredFileInfo Info;
};

struct TTileBlock {
  int64_t X = 0, Y = 0;
  auto operator<=>(const TTileBlock&) const = default;
};

struct TFileInfoGroupKey {
  int64_t PathID = 0, FileType = 0, Zoom = 0;
  bool operator==(const TFileInfoGroupKey&) const = default;
};

class TFileInfoGroups {
 public:
  // Lookups of one group answered one by one before the group is read whole.
  static constexpr int64_t kReadGroupAfter = 64;
  // Rows kept at most over the groups of other zoom levels than the one being read.
  static constexpr size_t kMaxKeptRows = 1 << 14;

  // Returns whether the file (AX, AY) of group AKey has a record, in AStored. Asks
  // APointRead(AStored) while the group has been asked for less than kReadGroupAfter
  // times, then has AReadGroup(rows) fill the group's rows, best in the order of their
  // tile blocks (X, then Y).
  template <typename TPointRead, typename TReadGroup>
  bool Find(const TFileInfoGroupKey& AKey, int64_t AX, int64_t AY, TStoredFileInfo& AStored,
            TPointRead APointRead, TReadGroup AReadGroup) {
    TGroup* group = &GroupOf(AKey);
    if (!group->Read && ++group->Lookups >= kReadGroupAfter) {
      KeepWithinBounds(AKey);  // before the read, so that the old groups' memory is free
      group = &FGroups.back();
      std::vector<TGroupedFileInfo> rows;
      AReadGroup(rows);
      Keep(*group, std::move(rows));
    }
    return group->Read ? FindRow(*group, AX, AY, AStored) : APointRead(AStored);
  }
  // Forgets every group.
  void Clear() { FGroups.clear(); }

 private:
  struct TGroup {
    TFileInfoGroupKey Key;
    int64_t Lookups = 0;
    bool Read = false;
    std::vector<TTileBlock> Blocks;      // in order
    std::vector<TStoredFileInfo> Infos;  // Infos[i] is the record of Blocks[i]
  };

  TGroup& GroupOf(const TFileInfoGroupKey& AKey);
  // Keeps ARows in AGroup, to be found by their tile block.
  static void Keep(TGroup& AGroup, std::vector<TGroupedFileInfo>&& ARows);
  // Forgets the groups of other zoom levels than AKey's, longest asked for first, while
  // more rows are kept than allowed.
  void KeepWithinBounds(const TFileInfoGroupKey& AKey);
  static bool FindRow(const TGroup& AGroup, int64_t AX, int64_t AY, TStoredFileInfo& AStored);

  std::deque<TGroup> FGroups;  // the group asked for last at the back
};
