/*
 * Turns each update under the root into a row named relative to it. For a file already counted, a
 * pair of CountInto calls takes it out of its old counter and adds it to its new one. Rows the
 * model already holds are replaced as the loop reaches them; new rows are gathered and appended
 * together at the end.
 */
#include "u_ActionRows.h"

namespace {

// Returns the row of the update's record, under the name relative to the root.
TTreeNodeRec RowOf(const TActionUpdate& AUpdate, std::string ARelativeName) {
  TTreeNodeRec row;
  row.FileName = std::move(ARelativeName);
  row.FileSize = AUpdate.Info.Size;
  if (AUpdate.Found) {
    row.IsChanged = AUpdate.IsChanged;
    row.VerifyStatus = AUpdate.Info.VerifyStatus;
    row.VerifyResult = AUpdate.Info.VerifyResult;
    row.VerifyTime = AUpdate.Info.VerifyTime;
  }
  return row;
}

// Counts a ".bad" file an action made, as the scan counts one; returns its row when the
// show options list it.
bool CountNewBadFile(const TTreeNodeRec& ARow, TListShowOptions AShow, TStatRec& AStat) {
  ++AStat.FCountTotal;
  ++AStat.FCountBad;
  CountInto(AStat, TStatBucket::Unk, 1);
  if (!IsListed(TStatBucket::Unk, AShow.ShowOk, AShow.ShowUnk)) return false;
  AStat.FSize += ARow.FileSize;
  return true;
}

}  // namespace

TStatBucket StatBucketOfRow(const TTreeNodeRec& ARow) {
  return StatBucketOf(ARow.VerifyStatus != vsNone, ARow.IsChanged, ARow.VerifyStatus);
}

void ApplyActionUpdates(const std::vector<TActionUpdate>& AUpdates, const std::string& ARoot,
                        TListShowOptions AShow, TFileListModel& AModel, TStatRec& AStat) {
  std::vector<TTreeNodeRec> added;
  for (const TActionUpdate& update : AUpdates) {
    // The prefix test also keeps the substr below within the name.
    if (update.FileName.compare(0, ARoot.size(), ARoot) != 0) continue;
    TTreeNodeRec row = RowOf(update, update.FileName.substr(ARoot.size()));
    if (update.IsNewBadFile) {
      if (CountNewBadFile(row, AShow, AStat)) added.push_back(std::move(row));
      continue;
    }
    const TStatBucket bucket =
        StatBucketOf(update.Found, update.IsChanged, update.Info.VerifyStatus);
    CountInto(AStat, bucket, 1);
    const int position = AModel.FindRow(row.FileName);
    if (position >= 0) {
      const TTreeNodeRec& old = AModel.Row(position);
      CountInto(AStat, StatBucketOfRow(old), -1);
      // The size moves by the difference: a file that grew from 100 to 140 adds 40.
      AStat.FSize += row.FileSize - old.FileSize;
      AModel.UpdateRow(position, row);
    } else {
      // A file whose new state is not listed either only moves one count from Unk to its new
      // bucket; it adds no size and gets no row.
      CountInto(AStat, TStatBucket::Unk, -1);
      if (!IsListed(bucket, AShow.ShowOk, AShow.ShowUnk)) continue;
      AStat.FSize += row.FileSize;
      added.push_back(std::move(row));
    }
  }
  AModel.AppendRows(std::move(added));
}
