// The iterator over the entries of one folder that match a list of masks: all names of
// the first mask, then those of the second, and so on (a name matching two masks comes
// twice; no mask, no name). Its factory makes a single-mask iterator for a one-mask list.
// A folder that cannot be listed is told to the error handler once, by the first mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "i_FileNameIterator.h"

class TFileNameIteratorInFolderByMaskList : public IFileNameIterator {
 public:
  // REQUIRES: a non-empty ARootFolderName ends with "/". The masks are copied.
  TFileNameIteratorInFolderByMaskList(const std::string& ARootFolderName,
                                      const std::string& AFolderNameFromRoot,
                                      const std::vector<std::string>& AFileMasksList,
                                      bool AFilesOnly,
                                      TFolderErrorHandler AOnFolderError = nullptr);

  std::string GetRootFolderName() override;
  [[nodiscard]] bool Next(std::string& AFileName) override;
  void Reset() override;

 private:
  std::string FRootFolderName;
  std::string FFolderNameFromRoot;
  std::vector<std::string> FFileMasksList;
  bool FFilesOnly;
  int32_t FCurrentMaskIndex = -1;
  IFileNameIteratorPtr FCurrentFolderIterator;
  TFolderErrorHandler FOnFolderError;
};

class TFileNameIteratorInFolderByMaskListFactory : public IFileNameIteratorFactory {
 public:
  TFileNameIteratorInFolderByMaskListFactory(const std::vector<std::string>& AFileMasksList,
                                             bool AFilesOnly,
                                             TFolderErrorHandler AOnFolderError = nullptr);
  IFileNameIteratorPtr CreateIterator(const std::string& ARootFolderName,
                                      const std::string& AFolderNameFromRoot) override;

 private:
  std::vector<std::string> FFileMasksList;
  bool FFilesOnly;
  TFolderErrorHandler FOnFolderError;
};
