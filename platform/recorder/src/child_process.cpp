/*
 * Runs a program with pipes on its input and error output, and turns its end into one line of
 * text. Write feeds the input; Wait closes it so that the program sees the end, reads the errors
 * to their end and only then collects the exit status. Wait then clears pid_, so a later call or
 * the destructor finds nothing left to do.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace machine::recorder {
namespace {

// Why the program failed, from what it printed: the last system error it
// names (ffmpeg puts it after the file name, "x.mp4: No space left on
// device"), else its last line.
std::string Reason(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  std::istringstream in(text);
  std::string last, system_error;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    last = line;
    // Tries the system's text for each error number from 1 to 133. A later matching line replaces
    // an earlier one, and a closing general line does not hide the match.
    for (int error = 1; error < 134; ++error) {
      const std::string name = std::strerror(error);
      if (line.ends_with(": " + name)) system_error = name;
    }
  }
  return system_error.empty() ? last : system_error;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) : name_(arguments.at(0)) {
  // A program that stops reading must not end ours.
  signal(SIGPIPE, SIG_IGN);
  int pipe_fds[2], error_fds[2];
  // Close-on-exec keeps these ends out of other children, where a stray copy of the write end
  // would hold back the end of input. The copies made on 0 and 2 lose the flag and survive.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot start " + name_ + ": " + std::strerror(errno));
  if (pipe2(error_fds, O_CLOEXEC) != 0) {
    const int error = errno;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    throw std::runtime_error("cannot start " + name_ + ": " + std::strerror(error));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, error_fds[1], 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int error = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copies of the child's ends must go: an open error writer would keep Reason waiting
  // forever, and an open input reader would hide that the child stopped reading.
  close(pipe_fds[0]);
  close(error_fds[1]);
  if (error != 0) {
    // The destructor does not run when a constructor throws, so the remaining ends are closed by
    // hand.
    close(pipe_fds[1]);
    close(error_fds[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + name_ + ": " + std::strerror(error));
  }
  input_ = pipe_fds[1];
  errors_ = error_fds[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) kill(pid_, SIGTERM);
  Wait();
}

bool ChildProcess::Write(const void* data, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (bytes > 0) {
    // A pipe may take only part of the data; the loop sends the rest.
    const ssize_t n = write(input_, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string ChildProcess::Wait() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (pid_ <= 0) return {};
  // Reading comes before waitpid, since a child blocked on a full error pipe would never exit.
  const std::string reason = Reason(errors_);
  close(errors_);
  errors_ = -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (!reason.empty()) return reason;
  if (WIFEXITED(status))
    return name_ + " failed with exit code " + std::to_string(WEXITSTATUS(status));
  return name_ + " ended by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace machine::recorder
