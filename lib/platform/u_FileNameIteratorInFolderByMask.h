// The iterator over the entries of one folder that match one mask ("*" and "?", letter
// case ignored), in the file system's order. Its search starts at construction and stays
// open until Reset or destruction; between calls it holds the next candidate. A folder
// that cannot be listed is told to the error handler, when one is given.
#pragma once

#include <string>

#include "i_FileNameIterator.h"
#include "u_FileSystem.h"

class TFileNameIteratorInFolderByMask : public IFileNameIterator {
 public:
  // REQUIRES: a non-empty ARootFolderName ends with "/"; the folder searched is
  // ARootFolderName + AFolderNameFromRoot, and names are returned relative to the root.
  TFileNameIteratorInFolderByMask(const std::string& ARootFolderName,
                                  const std::string& AFolderNameFromRoot,
                                  const std::string& AFileMask, bool AFilesOnly,
                                  TFolderErrorHandler AOnFolderError = nullptr);

  std::string GetRootFolderName() override;
  [[nodiscard]] bool Next(std::string& AFileName) override;
  void Reset() override;

 protected:
  // Returns whether the entry is returned: with files only, whether it is no folder;
  // otherwise whether it is neither "." nor "..".
  virtual bool AcceptEntry(const TFolderEntry& AEntry);

 private:
  // Tells the handler why the listing stopped, when it stopped on an error.
  void ReportError();

  std::string FRootFolderName;
  std::string FFolderNameFromRoot;  // with a trailing "/" when not empty
  std::string FFileMask;
  bool FFilesOnly;
  bool FValidFindData = false;
  TFolderSearch FFindHandle{TFolderSearch::TSharing::Take};
  TFolderEntry FFindFileData;
  TFolderErrorHandler FOnFolderError;
};
