#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host_files.h"

namespace machine::host {
namespace {

int Opened(int fd, std::FILE*& file, bool readable = false) {
  if (fd < 0) return errno;
  file = ::fdopen(fd, readable ? "w+b" : "wb");
  if (file != nullptr) return 0;
  const int error = errno;
  ::close(fd);
  return error;
}

}  // namespace

int Inspect(const std::filesystem::path& path, bool follow, FileInfo& info) {
  struct stat st {};
  info = {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    return errno == ENOENT ? 0 : errno;
  info.rights = st.st_mode & 0777;
  if (S_ISREG(st.st_mode)) {
    info.type = FileType::kRegular;
  } else if (S_ISDIR(st.st_mode)) {
    info.type = FileType::kFolder;
  } else if (S_ISLNK(st.st_mode)) {
    info.type = FileType::kLink;
  } else {
    info.type = FileType::kOther;
  }
  return 0;
}

int CreateNewFile(const std::filesystem::path& path, std::FILE*& file, bool readable) {
  const int access = readable ? O_RDWR : O_WRONLY;
  return Opened(::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666),
                file, readable);
}

int OpenForWriting(const std::filesystem::path& path, std::FILE*& file) {
  return Opened(::open(path.c_str(), O_WRONLY | O_CLOEXEC), file);
}

int SetRights(std::FILE* file, unsigned rights) {
  return ::fchmod(::fileno(file), static_cast<mode_t>(rights)) == 0 ? 0 : errno;
}

int SyncFile(std::FILE* file) {
  if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) return errno;
  return 0;
}

int SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

int ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CreatePrivateFolder(const std::filesystem::path& path) {
  return ::mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
}

std::string UserHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr)
    return {};
  return found->pw_dir;
}

long ProcessId() { return static_cast<long>(::getpid()); }

bool ProcessGone(long pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace machine::host
