// The one way the tests start a program: posix_spawn (the PATH is searched), standard
// input from a text, standard output and error caught whole in memory files (so a child
// never blocks on a full pipe; a test may give a pipe of its own for standard output),
// and the exit status, or 128 + the signal that ended it.
// As root, a run may be made as the unprivileged user nobody, under setpriv.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

#ifdef QUILL_BIN_DIR
// Returns the path of a program of the build, e.g. BuiltProgram("quillscan"), or the
// command that the environment variable QUILL_PROGRAM_<name> names in its place: one
// executable, such as a script that runs the Windows build of the program under wine.
inline std::string BuiltProgram(const std::string& AName) {
  const char* command = std::getenv(("QUILL_PROGRAM_" + AName).c_str());
  if (command != nullptr && *command != '\0') return command;
  return std::string(QUILL_BIN_DIR) + "/" + AName;
}
#endif

struct TProcessResult {
  int ExitCode = -1;  // -1: the program could not be started
  std::string Out;
  std::string Err;
};

struct TProcessSetup {
  std::string WorkDir;           // empty: the test's current folder
  std::string Input;             // the child's standard input
  std::vector<std::string> Env;  // "NAME=value" items added to, or replacing, the test's
  bool Unprivileged = false;     // as root: run as nobody (setpriv); otherwise as we are
  int Out = -1;  // a descriptor (a pipe, say) for the child's standard output instead of
                 // the memory file; TProcessResult::Out is then empty
  int In = -1;   // a descriptor (a terminal, say) for the child's standard input instead
                 // of Input
};

// Returns the setup of a run in AWorkDir with AEnv added to the environment.
inline TProcessSetup InFolder(std::string AWorkDir, std::vector<std::string> AEnv = {}) {
  TProcessSetup setup;
  setup.WorkDir = std::move(AWorkDir);
  setup.Env = std::move(AEnv);
  return setup;
}

// Returns whether the tests run as root, where a check of access rights needs
// TProcessSetup::Unprivileged to mean anything.
inline bool RunningAsRoot() { return geteuid() == 0; }

class TChildProcess {
 public:
  // Starts AArgs[0] with the arguments after it.
  explicit TChildProcess(std::vector<std::string> AArgs, const TProcessSetup& ASetup = {})
      : FOut(memfd_create("stdout", 0)), FErr(memfd_create("stderr", 0)),
        FIn(memfd_create("stdin", 0)) {
    if (ASetup.Unprivileged && RunningAsRoot()) {
      AArgs.insert(AArgs.begin(),
                   {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    }
    if (write(FIn, ASetup.Input.data(), ASetup.Input.size()) !=
        static_cast<ssize_t>(ASetup.Input.size()))
      return;
    lseek(FIn, 0, SEEK_SET);
    std::vector<char*> argv;
    for (std::string& arg : AArgs) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::vector<std::string> env = Environment(ASetup.Env);
    std::vector<char*> envp;
    for (const std::string& item : env) envp.push_back(const_cast<char*>(item.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ASetup.In >= 0 ? ASetup.In : FIn, 0);
    posix_spawn_file_actions_adddup2(&actions, ASetup.Out >= 0 ? ASetup.Out : FOut, 1);
    posix_spawn_file_actions_adddup2(&actions, FErr, 2);
    if (!ASetup.WorkDir.empty())
      posix_spawn_file_actions_addchdir_np(&actions, ASetup.WorkDir.c_str());
    if (posix_spawnp(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TChildProcess() {
    if (FPid > 0) Wait();
    for (const int fd : {FIn, FOut, FErr}) close(fd);
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const { return FPid > 0; }
  pid_t Pid() const { return FPid; }
  void Signal(int ASignal) const {
    if (FPid > 0) kill(FPid, ASignal);
  }

  // Returns what the child has written to its standard error so far.
  std::string ErrSoFar() const { return ReadAll(FErr); }

  // Waits for the child to end; returns its status and all it wrote.
  TProcessResult Wait() {
    TProcessResult result;
    int status = 0;
    if (FPid > 0 && waitpid(FPid, &status, 0) == FPid) {
      result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    FPid = -1;
    result.Out = ReadAll(FOut);
    result.Err = ReadAll(FErr);
    return result;
  }

 private:
  static std::vector<std::string> Environment(const std::vector<std::string>& AEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string item = *e;
      bool replaced = false;
      for (const std::string& added : AEnv) {
        replaced = replaced || item.rfind(added.substr(0, added.find('=')) + '=', 0) == 0;
      }
      if (!replaced) env.push_back(item);
    }
    env.insert(env.end(), AEnv.begin(), AEnv.end());
    return env;
  }

  static std::string ReadAll(int AFd) {
    std::string text;
    char buf[65536];
    for (off_t at = 0;;) {
      const ssize_t n = pread(AFd, buf, sizeof buf, at);
      if (n <= 0) return text;
      text.append(buf, static_cast<size_t>(n));
      at += n;
    }
  }

  int FOut;
  int FErr;
  int FIn;
  pid_t FPid = -1;
};

// Returns AText quoted for sh, for the tests that run a shell pipeline.
inline std::string ShellQuote(const std::string& AText) {
  std::string quoted = "'";
  for (const char c : AText) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs AArgs to its end.
inline TProcessResult RunProcess(const std::vector<std::string>& AArgs,
                                 const TProcessSetup& ASetup = {}) {
  return TChildProcess(AArgs, ASetup).Wait();
}
