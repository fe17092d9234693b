/*
 * Walks a folder tree through a queue of names relative to the root, each with its depth. Next
 * lists the front folder, which appends its accepted subfolders at the back, then returns that
 * folder's name and drops it. The set of visited folders belongs to one walk, so Reset empties it
 * together with the queue before queuing the start folder again.
 */
#include "u_FoldersIteratorRecursiveByLevels.h"

TFoldersIteratorRecursiveByLevels::TFoldersIteratorRecursiveByLevels(
    const std::string& ARootFolderName, const std::string& AFolderNameFromRoot,
    int32_t AMaxFolderDepth)
    : FRootFolderName(ARootFolderName), FFolderNameFromRoot(AFolderNameFromRoot),
      FMaxFolderDepth(AMaxFolderDepth) {
  if (!FRootFolderName.empty() && FRootFolderName.back() != '/') FRootFolderName += '/';
  Reset();
}

std::string TFoldersIteratorRecursiveByLevels::GetRootFolderName() { return FRootFolderName; }

bool TFoldersIteratorRecursiveByLevels::Next(std::string& AFileName) {
  AFileName.clear();
  if (FFolderNamesList.empty()) return false;
  // Expand needs the name, so it runs before the move; appending to a deque keeps this reference
  // to its front valid.
  Expand(FFolderNamesList.front());
  AFileName = std::move(FFolderNamesList.front().Name);
  FFolderNamesList.pop_front();
  return true;
}

void TFoldersIteratorRecursiveByLevels::Reset() {
  FFolderNamesList.clear();
  FVisited.clear();
  // Remembering the start folder keeps a link back to it from being queued.
  FirstVisit(FFolderNameFromRoot);
  FFolderNamesList.push_back({FFolderNameFromRoot, 0});
}

bool TFoldersIteratorRecursiveByLevels::AcceptFolder(const std::string& /*AParentPrefix*/,
                                                     const std::string& AFolderName) {
  return AFolderName != "." && AFolderName != "..";
}

void TFoldersIteratorRecursiveByLevels::Expand(const TQueuedFolder& AFolder) {
  // The start folder has depth 0: a maximum of 1 returns it and its direct subfolders, whose own
  // subfolders are not listed.
  if (AFolder.Depth >= FMaxFolderDepth) return;
  const std::string prefix = AFolder.Name.empty() ? std::string() : AFolder.Name + "/";
  TFolderSearch search(TFolderSearch::TSharing::Keep);  // for the folder's files iterator
  TFolderEntry entry;
  for (bool ok = search.First(FRootFolderName + prefix, "*", entry); ok; ok = search.Next(entry)) {
    if (!entry.IsFolder || !AcceptFolder(prefix, entry.Name)) continue;
    std::string name = prefix + entry.Name;
    // AcceptFolder was asked first, so a refused folder is not remembered and may still be queued
    // under another name.
    if (FirstVisit(name)) FFolderNamesList.push_back({std::move(name), AFolder.Depth + 1});
  }
}

bool TFoldersIteratorRecursiveByLevels::FirstVisit(const std::string& AFolderName) {
  const std::string path = FRootFolderName + AFolderName;
  TFileStatus status;
  if (!QueryFile(path.empty() ? std::string(".") : path, status)) return true;
  return FVisited.insert({status.Device, status.Inode}).second;
}

TFoldersIteratorRecursiveByLevelsFactory::TFoldersIteratorRecursiveByLevelsFactory(
    int32_t AMaxFolderDepth)
    : FMaxFolderDepth(AMaxFolderDepth) {}

IFileNameIteratorPtr TFoldersIteratorRecursiveByLevelsFactory::CreateIterator(
    const std::string& ARootFolderName, const std::string& AFolderNameFromRoot) {
  return std::make_shared<TFoldersIteratorRecursiveByLevels>(ARootFolderName, AFolderNameFromRoot,
                                                             FMaxFolderDepth);
}
