// Test helpers: a temporary folder that is removed with the fixture, and small file
// helpers for building folder trees in it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quilltest.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    FPath = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // Give back rights a test took away, so the whole tree can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             FPath, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(FPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // Returns the path of the relative name ARel inside the folder, as a string.
  std::string operator/(const std::string& ARel) const { return (FPath / ARel).string(); }

  // Writes AContent to the relative file ARel, making its folders; returns its path.
  std::string Write(const std::string& ARel, const std::string& AContent = "x") const {
    const auto p = FPath / ARel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << AContent;
    return p.string();
  }

 private:
  std::filesystem::path FPath;
};

// Changes the current folder for the life of the object.
class CurrentDirGuard {
 public:
  explicit CurrentDirGuard(const std::filesystem::path& ADir)
      : FOld(std::filesystem::current_path()) {
    std::filesystem::current_path(ADir);
  }
  ~CurrentDirGuard() { std::filesystem::current_path(FOld); }

 private:
  std::filesystem::path FOld;
};

// Returns the whole content of a file ("" when it cannot be read).
inline std::string ReadFileText(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
