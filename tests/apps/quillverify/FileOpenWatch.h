// Watches files for the opens and closes of any process, so that a test of the real
// quillverify waits for what its workers do, not for a guessed time: a worker holds a
// file open while it waits in the pause hook, and lets go of it once it is verified.
// inotify wakes the wait; since it merges like events, whether a file is still open is
// read from /proc (as root, every process's).
#pragma once

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

class TFileOpenWatch {
 public:
  // Watches AFiles from now on. REQUIRES: the files exist.
  explicit TFileOpenWatch(const std::vector<std::string>& AFiles) : FFd(inotify_init1(IN_CLOEXEC)) {
    for (const std::string& file : AFiles) {
      struct stat st = {};
      stat(file.c_str(), &st);
      FFiles[inotify_add_watch(FFd, file.c_str(), IN_OPEN | IN_CLOSE)] = {st.st_dev, st.st_ino};
    }
  }
  ~TFileOpenWatch() { close(FFd); }
  TFileOpenWatch(const TFileOpenWatch&) = delete;
  TFileOpenWatch& operator=(const TFileOpenWatch&) = delete;

  // Returns once AFiles of the files have been opened; false after a minute.
  bool WaitUntilOpened(size_t AFiles) {
    return WaitFor([&] { return FOpened.size() >= AFiles; });
  }
  // Returns once AFiles of the files have been opened and no process holds them open
  // any more; false after a minute.
  bool WaitUntilLetGo(size_t AFiles) {
    return WaitFor([&] {
      size_t done = 0;
      for (const int watch : FOpened) done += !IsOpenAnywhere(FFiles[watch]);
      return done >= AFiles;
    });
  }

 private:
  using TIdentity = std::pair<dev_t, ino_t>;

  template <typename TDone>
  bool WaitFor(TDone ADone) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ADone()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd events = {FFd, POLLIN, 0};
      if (left.count() <= 0 || poll(&events, 1, static_cast<int>(left.count())) <= 0) return false;
      ReadEvents();
    }
    return true;
  }

  void ReadEvents() {
    alignas(inotify_event) char buffer[4096];
    const ssize_t size = read(FFd, buffer, sizeof buffer);
    for (ssize_t at = 0; at < size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_OPEN) FOpened.insert(event->wd);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }

  // Returns the names in AFolder, none when it cannot be read (a process that ended).
  static std::vector<std::string> Names(const std::string& AFolder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(AFolder.c_str())) {
      while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
      closedir(dir);
    }
    return names;
  }

  static bool IsOpenAnywhere(const TIdentity& AFile) {
    for (const std::string& process : Names("/proc")) {
      if (process.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string fds = "/proc/" + process + "/fd/";
      for (const std::string& fd : Names(fds)) {
        struct stat st = {};
        if (stat((fds + fd).c_str(), &st) == 0 && st.st_dev == AFile.first &&
            st.st_ino == AFile.second)
          return true;
      }
    }
    return false;
  }

  int FFd;
  std::map<int, TIdentity> FFiles;  // by watch
  std::set<int> FOpened;            // the watches whose file was opened
};
