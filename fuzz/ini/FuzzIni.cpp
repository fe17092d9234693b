// Loads any bytes as a settings file, runs every read of the settings tree on what it
// finds, and checks that saving is stable: saved bytes load and save to the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "u_ConfigDataProviderByIniFile.h"

namespace {

// Returns the path of the settings file in a folder of this run's own.
const std::string& SettingsPath() {
  static const std::string path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "fuzz_ini.XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    static const std::string removeAtExit = dir;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    return dir + "/quillmap.ini";
  }();
  return path;
}

void WriteBytes(const std::string& APath, const uint8_t* AData, size_t ASize) {
  std::ofstream(APath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(AData), static_cast<std::streamsize>(ASize));
}

void ReadEveryValue(const IConfigDataProviderPtr& ANode, int ADepth) {
  const IStringListStaticPtr keys = ANode->ReadValuesList();
  for (int32_t i = 0; i < keys->GetCount(); ++i) {
    const std::string key = keys->GetItem(i);
    ANode->ReadString(key, "");
    ANode->ReadInteger(key, 0);
    ANode->ReadBool(key, false);
    ANode->ReadDate(key, 0);
    ANode->ReadDateTime(key, 0);
    ANode->ReadFloat(key, 0);
    ANode->ReadTime(key, 0);
    if (!ANode->ReadBinary(key)) std::abort();
  }
  if (ADepth == 0) return;
  const IStringListStaticPtr children = ANode->ReadSubItemsList();
  for (int32_t i = 0; i < children->GetCount(); ++i) {
    if (const IConfigDataProviderPtr child = ANode->ReadSubItem(children->GetItem(i))) {
      ReadEveryValue(child, ADepth - 1);
    }
  }
}

// Returns the bytes a save of the file would write.
std::string SavedBytes(const std::string& APath) { return TMemIniFile(APath).GetEncodedText(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string& path = SettingsPath();
  WriteBytes(path, AData, ASize);
  {
    auto root = std::make_shared<TConfigDataProviderByIniFile>(std::make_unique<TMemIniFile>(path));
    const IStringListStaticPtr sections = root->ReadSubItemsList();
    for (int32_t i = 0; i < sections->GetCount(); ++i) {
      if (const IConfigDataProviderPtr section = root->ReadSubItem(sections->GetItem(i))) {
        ReadEveryValue(section, 2);
      }
    }
  }
  const std::string once = SavedBytes(path);
  WriteBytes(path, reinterpret_cast<const uint8_t*>(once.data()), once.size());
  if (SavedBytes(path) != once) std::abort();
  return 0;
}
