/*
 * Lists one folder with a look-ahead of one entry: Reset fetches the first candidate, and Next
 * hands out the held one after fetching its successor. A listing error is therefore told as soon
 * as the search stops, which may be during construction or in the call that still returns the last
 * name.
 */
#include "u_FileNameIteratorInFolderByMask.h"

TFileNameIteratorInFolderByMask::TFileNameIteratorInFolderByMask(
    const std::string& ARootFolderName, const std::string& AFolderNameFromRoot,
    const std::string& AFileMask, bool AFilesOnly, TFolderErrorHandler AOnFolderError)
    : FRootFolderName(ARootFolderName), FFolderNameFromRoot(AFolderNameFromRoot),
      FFileMask(AFileMask), FFilesOnly(AFilesOnly), FOnFolderError(std::move(AOnFolderError)) {
  if (!FFolderNameFromRoot.empty()) FFolderNameFromRoot += '/';
  // Reset fetches without filtering and leaves AcceptEntry to Next, so a derived class's override
  // also judges the first entry.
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
    if (!FValidFindData) ReportError();
  }
  return found;
}

void TFileNameIteratorInFolderByMask::Reset() {
  FValidFindData =
      FFindHandle.First(FRootFolderName + FFolderNameFromRoot, FFileMask, FFindFileData);
  if (!FValidFindData) ReportError();
}

void TFileNameIteratorInFolderByMask::ReportError() {
  // Error 0 means the listing ran to its normal end, which is not reported.
  if (!FOnFolderError || FFindHandle.Error() == 0) return;
  std::string folder = FRootFolderName + FFolderNameFromRoot;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  FOnFolderError(folder.empty() ? std::string(".") : folder, FFindHandle.Error());
}

bool TFileNameIteratorInFolderByMask::AcceptEntry(const TFolderEntry& AEntry) {
  if (FFilesOnly) return !AEntry.IsFolder;
  return AEntry.Name != "." && AEntry.Name != "..";
}
