/*
 * Lists the entries of one folder that match a mask, one per call, each named relative to the
 * root. The search runs one entry ahead: Reset fetches the first, and Next hands out the entry
 * already held and then fetches its successor.
 */
#include "u_FileNameIteratorInFolderByMask.h"

TFileNameIteratorInFolderByMask::TFileNameIteratorInFolderByMask(
    const std::string& ARootFolderName, const std::string& AFolderNameFromRoot,
    const std::string& AFileMask, bool AFilesOnly)
    : FRootFolderName(ARootFolderName),
      FFolderNameFromRoot(AFolderNameFromRoot),
      FFileMask(AFileMask),
      FFilesOnly(AFilesOnly) {
  if (!FFolderNameFromRoot.empty()) FFolderNameFromRoot += '/';
  Reset();
}

std::string TFileNameIteratorInFolderByMask::GetRootFolderName() { return FRootFolderName; }

bool TFileNameIteratorInFolderByMask::Next(std::string& AFileName) {
  AFileName.clear();
  bool found = false;
  while (FValidFindData && !found) {
    if (AcceptEntry(FFindFileData)) {
      AFileName = FFolderNameFromRoot + FFindFileData.Name;
      found = true;
    }
    FValidFindData = FFindHandle.Next(FFindFileData);
  }
  return found;
}

void TFileNameIteratorInFolderByMask::Reset() {
  // The two parts are joined as they are, so a nonempty root must end in "/" when a folder is
  // given.
  FValidFindData =
      FFindHandle.First(FRootFolderName + FFolderNameFromRoot, FFileMask, FFindFileData);
}

bool TFileNameIteratorInFolderByMask::AcceptEntry(const TFolderEntry& AEntry) {
  if (FFilesOnly) return !AEntry.IsFolder;
  return AEntry.Name != "." && AEntry.Name != "..";
}
