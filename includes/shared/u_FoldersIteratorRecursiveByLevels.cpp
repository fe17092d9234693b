/*
 * Walks a folder tree with a queue instead of recursion. Reset queues the start folder; Next
 * appends the front folder's subfolders at the back and then hands out the front's name, so one
 * level is used up before the next begins. Each queued folder carries a chain of device and inode
 * pairs, shared with its siblings from the parent up, against which new subfolders are compared.
 */
#include "u_FoldersIteratorRecursiveByLevels.h"

TFoldersIteratorRecursiveByLevels::TFoldersIteratorRecursiveByLevels(
    const std::string& ARootFolderName, const std::string& AFolderNameFromRoot,
    int32_t AMaxFolderDepth)
    : FRootFolderName(ARootFolderName),
      FFolderNameFromRoot(AFolderNameFromRoot),
      FMaxFolderDepth(AMaxFolderDepth) {
  if (!FRootFolderName.empty() && FRootFolderName.back() != '/') FRootFolderName += '/';
  Reset();
}

std::string TFoldersIteratorRecursiveByLevels::GetRootFolderName() { return FRootFolderName; }

bool TFoldersIteratorRecursiveByLevels::Next(std::string& AFileName) {
  AFileName.clear();
  if (FFolderNamesList.empty()) return false;
  // Expand must run before the name is moved out, since it builds the subfolders' paths from it.
  // It only appends to the deque, which leaves the reference to the front element valid.
  Expand(FFolderNamesList.front());
  AFileName = std::move(FFolderNamesList.front().Name);
  FFolderNamesList.pop_front();
  return true;
}

void TFoldersIteratorRecursiveByLevels::Reset() {
  FFolderNamesList.clear();
  TFileStatus status;
  TIdentityPtr chain;
  // A start folder that cannot be queried is still queued, without a chain, so the first Next
  // returns its name even if it does not exist.
  if (QueryFolder(FFolderNameFromRoot, status)) chain = ChainOf(status, nullptr);
  FFolderNamesList.push_back({FFolderNameFromRoot, 0, std::move(chain)});
}

bool TFoldersIteratorRecursiveByLevels::AcceptFolder(const std::string& /*AParentPrefix*/,
                                                     const std::string& AFolderName) {
  return AFolderName != "." && AFolderName != "..";
}

void TFoldersIteratorRecursiveByLevels::Expand(const TQueuedFolder& AFolder) {
  // The start folder has depth 0: a maximum of 0 yields it alone, and a maximum of 1 adds its
  // direct subfolders, which are not listed further.
  if (AFolder.Depth >= FMaxFolderDepth) return;
  const std::string prefix = AFolder.Name.empty() ? std::string() : AFolder.Name + "/";
  TFolderSearch search;
  TFolderEntry entry;
  for (bool ok = search.First(FRootFolderName + prefix, "*", entry); ok; ok = search.Next(entry)) {
    if (!entry.IsFolder || !AcceptFolder(prefix, entry.Name)) continue;
    std::string name = prefix + entry.Name;
    TFileStatus status;
    TIdentityPtr chain = AFolder.Chain;  // a folder that cannot be queried keeps the ancestors
    if (QueryFolder(name, status)) {
      // Only the folder being expanded and its ancestors are compared, so a folder reached through
      // two separate links is walked once for each.
      if (IsOnChain(status, AFolder.Chain)) continue;
      chain = ChainOf(status, AFolder.Chain);
    }
    FFolderNamesList.push_back({std::move(name), AFolder.Depth + 1, std::move(chain)});
  }
}

bool TFoldersIteratorRecursiveByLevels::QueryFolder(const std::string& AFolderName,
                                                    TFileStatus& AStatus) const {
  const std::string path = FRootFolderName + AFolderName;
  // With both parts empty the path would be empty, which the system call rejects, so the current
  // folder is named explicitly.
  return QueryFile(path.empty() ? std::string(".") : path, AStatus);
}

TFoldersIteratorRecursiveByLevels::TIdentityPtr TFoldersIteratorRecursiveByLevels::ChainOf(
    const TFileStatus& AStatus, const TIdentityPtr& AParent) {
  return std::make_shared<const TFolderIdentity>(
      TFolderIdentity{AStatus.Device, AStatus.Inode, AParent});
}

bool TFoldersIteratorRecursiveByLevels::IsOnChain(const TFileStatus& AStatus,
                                                  const TIdentityPtr& AChain) {
  for (const TFolderIdentity* p = AChain.get(); p; p = p->Parent.get()) {
    if (p->Device == AStatus.Device && p->Inode == AStatus.Inode) return true;
  }
  return false;
}

TFoldersIteratorRecursiveByLevelsFactory::TFoldersIteratorRecursiveByLevelsFactory(
    int32_t AMaxFolderDepth)
    : FMaxFolderDepth(AMaxFolderDepth) {}

IFileNameIteratorPtr TFoldersIteratorRecursiveByLevelsFactory::CreateIterator(
    const std::string& ARootFolderName, const std::string& AFolderNameFromRoot) {
  return std::make_shared<TFoldersIteratorRecursiveByLevels>(ARootFolderName, AFolderNameFromRoot,
                                                             FMaxFolderDepth);
}
