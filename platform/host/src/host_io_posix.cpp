// The host services on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host_files.h"
#include "platform/host_io.h"

namespace machine::host {

namespace fs = std::filesystem;

namespace {

// Set by OnInterrupt before any signal is routed to OnSignal.
void (*interrupt_handler)(int) = nullptr;

void OnSignal(int signal) {
  if (interrupt_handler != nullptr) interrupt_handler(signal);
}

// An unset variable and an empty one both come back as "", so callers need to test only for empty.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

const char kNullDevice[] = "/dev/null";
const int kNoStall = O_NONBLOCK;

fs::path PathFromUtf8(std::string_view utf8) { return fs::path(utf8); }
std::string Utf8FromPath(const fs::path& path) { return path.string(); }

// O_CLOEXEC keeps the descriptor out of programs started with exec. The mode counts only when the
// flags create a file.
int Open(const fs::path& path, int flags, int mode) {
  return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

// One read(2) call: it may return fewer bytes than asked, 0 at the end, or -1 with errno set, so a
// caller that needs all of them has to loop.
std::ptrdiff_t ReadSome(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }
std::ptrdiff_t WriteSome(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}
int Close(int fd) { return ::close(fd); }
std::int64_t SeekTo(int fd, std::int64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}

int SeekStream(std::FILE* file, std::int64_t offset, int whence) {
  return ::fseeko(file, static_cast<off_t>(offset), whence);
}
std::int64_t TellStream(std::FILE* file) { return ::ftello(file); }

bool IsRegularFile(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// A used-up disk quota counts as a full disk too.
bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

char** Utf8Arguments(int, char** argv) { return argv; }

fs::path ExecutablePath() {
  // With the error code, a failed lookup, as on a system without /proc, gives an empty path
  // instead of an exception.
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : executable;
}

fs::path UserConfigFolder() {
  // A relative XDG_CONFIG_HOME is to be ignored.
  const fs::path config_home = Variable("XDG_CONFIG_HOME");
  if (config_home.is_absolute()) return config_home / "bumpshow";
  std::string home = Variable("HOME");
  if (home.empty()) home = UserHome();
  if (!home.empty()) return fs::path(home) / ".config" / "bumpshow";
  return {};
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

bool HasConsole() { return true; }

bool WriteText(std::FILE* out, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

bool EnableEscapeCodes(std::FILE*) { return true; }

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

void OnInterrupt(void (*handler)(int)) {
  // The handler is stored first, since a signal may arrive as soon as sigaction returns.
  interrupt_handler = handler;
  struct sigaction action = {};
  // The flags stay zero: without SA_RESTART, a blocking call such as read can return early with
  // EINTR when one of these signals arrives.
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // With SIGPIPE handled, a write to a closed pipe can fail with EPIPE instead of ending the
  // process by default.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
    sigaction(signal, &action, nullptr);
}

}  // namespace machine::host
