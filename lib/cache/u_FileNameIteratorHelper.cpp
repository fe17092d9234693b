/*
 * Chooses between listing one folder and walking a tree. For a tree, one factory supplies the
 * folders level by level and another makes the lister of each folder's files. The masks, the
 * files-only flag and the error handler go to the file lister in both cases.
 */
#include "u_FileNameIteratorHelper.h"

#include <cstring>
#include <memory>

#include "u_FileNameIteratorFolderWithSubfolders.h"
#include "u_FileNameIteratorInFolderByMaskList.h"
#include "u_FoldersIteratorRecursiveByLevels.h"

namespace {
constexpr int32_t kMaxFolderDepth = 100;
}

IFileNameIteratorPtr CreateFileNameIterator(const std::string& ARootFolderName,
                                            const std::vector<std::string>& AFileMasks,
                                            bool AFilesOnly, bool AProcessSubfolders,
                                            TFolderErrorHandler AOnFolderError) {
  if (!AProcessSubfolders) {
    return std::make_shared<TFileNameIteratorInFolderByMaskList>(
        ARootFolderName, std::string(), AFileMasks, AFilesOnly, std::move(AOnFolderError));
  }
  return std::make_shared<TFileNameIteratorFolderWithSubfolders>(
      ARootFolderName, std::string(),
      std::make_shared<TFoldersIteratorRecursiveByLevelsFactory>(kMaxFolderDepth),
      std::make_shared<TFileNameIteratorInFolderByMaskListFactory>(AFileMasks, AFilesOnly,
                                                                   std::move(AOnFolderError)));
}

// AErrno is the number saved when the listing failed, since errno itself may have changed by the
// time the text is made.
std::string FolderErrorText(const std::string& AFolder, int AErrno) {
  return "cannot read folder " + AFolder + ": " + std::strerror(AErrno);
}
