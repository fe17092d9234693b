// The iterator over the files of a folder tree: runs an iterator over the files of one
// folder, made by a factory, over every folder that a folder iterator yields, in that
// iterator's order (the start folder's files first).
#pragma once

#include <string>

#include "i_FileNameIterator.h"

class TFileNameIteratorFolderWithSubfolders : public IFileNameIterator {
 public:
  TFileNameIteratorFolderWithSubfolders(
      const std::string& ARootFolderName, const std::string& AFolderNameFromRoot,
      const IFileNameIteratorFactoryPtr& AFolderIteratorFactory,
      const IFileNameIteratorFactoryPtr& AFilesInFolderIteratorFactory);

  std::string GetRootFolderName() override;
  [[nodiscard]] bool Next(std::string& AFileName) override;
  void Reset() override;

 private:
  IFileNameIteratorFactoryPtr FFilesInFolderIteratorFactory;
  IFileNameIteratorPtr FFoldersIterator;
  IFileNameIteratorPtr FCurrentIterator;
  bool FEOI = false;
};
