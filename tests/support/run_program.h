// Runs a program in a folder with extra environment settings and keeps what
// it printed.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"

namespace test_support {

struct RunResult {
  int code = -1;
  std::string out;
  std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Settings that keep a program away from the user's configuration folder and
// from the data folder: both are empty folders under dir.
inline Environment EmptyHostFolders(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "config");
  std::filesystem::create_directories(dir / "data");
  return {{"XDG_CONFIG_HOME", (dir / "config").string()},
          {"BUMPSHOW_DATA_DIR", (dir / "data").string()}};
}

// stdout_to, when given, is the program's stdout instead (out stays empty).
inline RunResult RunIn(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                       const Environment& environment = {},
                       const std::filesystem::path& stdout_to = {}) {
  const std::filesystem::path out_path = dir / ".stdout", err_path = dir / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const int out = stdout_to.empty() ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                      : open(stdout_to.c_str(), O_WRONLY);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto text = [](const std::filesystem::path& p) {
    const auto bytes = ReadBytes(p);
    return std::string(bytes.begin(), bytes.end());
  };
  result.out = text(out_path);
  result.err = text(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

// The id of a process that has ended and been reaped: no process has it
// (until the system hands it out again, long after).
inline pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace test_support
