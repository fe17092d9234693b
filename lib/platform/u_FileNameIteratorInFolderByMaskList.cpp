/*
 * Runs single-mask iterators one after another over the same folder, each created when the one
 * before is used up. FCurrentMaskIndex starts at -1 and is advanced before use, so it names the
 * mask of the running iterator and equals the mask count once all are done. The factory leaves
 * this layer out for a single mask.
 */
#include "u_FileNameIteratorInFolderByMaskList.h"

#include <memory>

#include "u_FileNameIteratorInFolderByMask.h"

TFileNameIteratorInFolderByMaskList::TFileNameIteratorInFolderByMaskList(
    const std::string& ARootFolderName, const std::string& AFolderNameFromRoot,
    const std::vector<std::string>& AFileMasksList, bool AFilesOnly,
    TFolderErrorHandler AOnFolderError)
    : FRootFolderName(ARootFolderName), FFolderNameFromRoot(AFolderNameFromRoot),
      FFileMasksList(AFileMasksList), FFilesOnly(AFilesOnly),
      FOnFolderError(std::move(AOnFolderError)) {}

std::string TFileNameIteratorInFolderByMaskList::GetRootFolderName() { return FRootFolderName; }

bool TFileNameIteratorInFolderByMaskList::Next(std::string& AFileName) {
  AFileName.clear();
  // The count is made signed because -1 compared with an unsigned size would turn into a huge
  // value and the loop would never start. With two masks the index goes -1, 0, 1, 2, and at 2
  // every later call returns false at once.
  const auto count = static_cast<int32_t>(FFileMasksList.size());
  while (FCurrentMaskIndex < count) {
    if (FCurrentFolderIterator) {
      if (FCurrentFolderIterator->Next(AFileName)) return true;
      FCurrentFolderIterator.reset();
    } else if (++FCurrentMaskIndex < count) {
      FCurrentFolderIterator = std::make_shared<TFileNameIteratorInFolderByMask>(
          FRootFolderName, FFolderNameFromRoot, FFileMasksList[FCurrentMaskIndex], FFilesOnly,
          FCurrentMaskIndex == 0 ? FOnFolderError : nullptr);
    }
  }
  return false;
}

void TFileNameIteratorInFolderByMaskList::Reset() {
  // Mask 0 runs anew after this, so a folder that still cannot be listed is told to the handler
  // again.
  FCurrentMaskIndex = -1;
  FCurrentFolderIterator.reset();
}

TFileNameIteratorInFolderByMaskListFactory::TFileNameIteratorInFolderByMaskListFactory(
    const std::vector<std::string>& AFileMasksList, bool AFilesOnly,
    TFolderErrorHandler AOnFolderError)
    : FFileMasksList(AFileMasksList), FFilesOnly(AFilesOnly),
      FOnFolderError(std::move(AOnFolderError)) {}

IFileNameIteratorPtr TFileNameIteratorInFolderByMaskListFactory::CreateIterator(
    const std::string& ARootFolderName, const std::string& AFolderNameFromRoot) {
  if (FFileMasksList.size() == 1) {
    return std::make_shared<TFileNameIteratorInFolderByMask>(
        ARootFolderName, AFolderNameFromRoot, FFileMasksList[0], FFilesOnly, FOnFolderError);
  }
  return std::make_shared<TFileNameIteratorInFolderByMaskList>(
      ARootFolderName, AFolderNameFromRoot, FFileMasksList, FFilesOnly, FOnFolderError);
}
