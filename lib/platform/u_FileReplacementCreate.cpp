// The part of TFileReplacement that is the same on every system: the temporary file's
// name and its creation; u_FileReplacement.cpp and u_FileReplacement_win.cpp hold the rest.
#include <cerrno>
#include <random>
#include <string_view>

#include "u_FileAccess.h"
#include "u_FileReplacement.h"

namespace {

constexpr std::string_view kPlaceholder = "XXXXXX";
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kAttempts = 100;

// Makes a new file from the template; returns the descriptor or -1.
int CreateFromTemplate(std::string& AName) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    FillNameTemplate(AName);
    const int fd = CreateNewFile(AName);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void FillNameTemplate(std::string& ATemplate) {
  thread_local std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
  for (size_t i = ATemplate.size() - kPlaceholder.size(); i < ATemplate.size(); ++i)
    ATemplate[i] = kLetters[pick(random)];
}

int TFileReplacement::Create(const std::string& ATarget, std::string_view AMark,
                             const struct stat* AOld) {
  std::string name = ATarget;
  name.append(AMark).append(kPlaceholder);
  const int fd = CreateFromTemplate(name);
  if (fd < 0) return errno;
  FFd.Reset(fd);
  FName = std::move(name);
  FTarget = ATarget;
  return AOld == nullptr ? 0 : TakeOverOwnerAndMode(fd, *AOld);
}
