/*
 * Builds either an iterator for one folder or one for a whole tree. The tree iterator is put
 * together from two factories, one for the walk over the folders and one for the names within a
 * folder.
 */
#include "u_FileNameIteratorHelper.h"

#include <memory>

#include "u_FileNameIteratorFolderWithSubfolders.h"
#include "u_FileNameIteratorInFolderByMaskList.h"
#include "u_FoldersIteratorRecursiveByLevels.h"

namespace {
constexpr int32_t kMaxFolderDepth = 100;
}

IFileNameIteratorPtr CreateFileNameIterator(const std::string& ARootFolderName,
                                            const std::vector<std::string>& AFileMasks,
                                            bool AFilesOnly, bool AProcessSubfolders) {
  // Masks and the files-only flag reach the same kind of folder iterator both ways, here directly
  // and below through its factory.
  if (!AProcessSubfolders) {
    return std::make_shared<TFileNameIteratorInFolderByMaskList>(ARootFolderName, std::string(),
                                                                 AFileMasks, AFilesOnly);
  }
  return std::make_shared<TFileNameIteratorFolderWithSubfolders>(
      ARootFolderName, std::string(),
      std::make_shared<TFoldersIteratorRecursiveByLevelsFactory>(kMaxFolderDepth),
      std::make_shared<TFileNameIteratorInFolderByMaskListFactory>(AFileMasks, AFilesOnly));
}
