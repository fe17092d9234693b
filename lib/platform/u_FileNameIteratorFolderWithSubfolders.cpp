/*
 * Works on two nested levels: names come from the current folder's iterator, and when that runs
 * out the folder iterator supplies the next folder to open one for, so a folder that yields no
 * names is passed over within one call of Next.
 */
#include "u_FileNameIteratorFolderWithSubfolders.h"

TFileNameIteratorFolderWithSubfolders::TFileNameIteratorFolderWithSubfolders(
    const std::string& ARootFolderName, const std::string& AFolderNameFromRoot,
    const IFileNameIteratorFactoryPtr& AFolderIteratorFactory,
    const IFileNameIteratorFactoryPtr& AFilesInFolderIteratorFactory)
    : FFilesInFolderIteratorFactory(AFilesInFolderIteratorFactory),
      FFoldersIterator(
          AFolderIteratorFactory->CreateIterator(ARootFolderName, AFolderNameFromRoot)) {}

std::string TFileNameIteratorFolderWithSubfolders::GetRootFolderName() {
  return FFoldersIterator->GetRootFolderName();
}

bool TFileNameIteratorFolderWithSubfolders::Next(std::string& AFileName) {
  AFileName.clear();
  std::string folder;
  while (!FEOI) {
    if (FCurrentIterator) {
      if (FCurrentIterator->Next(AFileName)) return true;
      FCurrentIterator.reset();
    } else if (FFoldersIterator->Next(folder)) {
      FCurrentIterator = FFilesInFolderIteratorFactory->CreateIterator(
          FFoldersIterator->GetRootFolderName(), folder);
    } else {
      // The end is remembered: later calls return false without asking the folder iterator again,
      // until Reset clears the flag.
      FEOI = true;
    }
  }
  return false;
}

void TFileNameIteratorFolderWithSubfolders::Reset() {
  FFoldersIterator->Reset();
  FCurrentIterator.reset();
  FEOI = false;
}
