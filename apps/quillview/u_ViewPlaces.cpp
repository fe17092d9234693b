#include "u_ViewPlaces.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "u_CacheScan.h"
#include "u_FileSystem.h"

namespace {

constexpr const char* kProgramFolder = "quillmap";

// Makes AFolder and its missing parents, each new one open to its owner alone. A folder
// that cannot be made is found out where a file is first put into it.
void MakeFolders(const std::filesystem::path& AFolder) {
  std::error_code ec;
  if (AFolder.empty() || std::filesystem::is_directory(AFolder, ec)) return;
  MakeFolders(AFolder.parent_path());
  mkdir(AFolder.c_str(), 0700);
}

// Returns ABareName when the current folder holds it, else its place in AFolder (made
// when missing); ABareName too when there is no such folder.
std::string Place(const char* ABareName, const std::string& AFolder) {
  if (FileExists(ABareName) || AFolder.empty()) return ABareName;
  MakeFolders(AFolder);
  return (std::filesystem::path(AFolder) / ABareName).string();
}

}  // namespace

std::string XdgFolder(const char* AVariable, const char* AFallback) {
  const char* base = std::getenv(AVariable);
  if (base != nullptr && base[0] == '/')
    return (std::filesystem::path(base) / kProgramFolder).string();
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return "";
  return (std::filesystem::path(home) / AFallback / kProgramFolder).string();
}

void UseXdgPlaces(TMainInfoStartOptions& AOptions) {
  AOptions.SettingsFileName = Place(kSettingsFileName, XdgFolder("XDG_CONFIG_HOME", ".config"));
  if (AOptions.DbFileName.empty())
    AOptions.DbFileName = Place(kVerifyCacheFileName, XdgFolder("XDG_DATA_HOME", ".local/share"));
}
