#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <system_error>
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

// Links followed at most, as the kernel's own limit for a path.
constexpr int kMaxLinks = 40;

// Whether the descriptor is still the file at path (no cleaner removed it
// between its creation and its lock).
bool StillNamed(int fd, const std::filesystem::path& path) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the lock of a new file or folder; EEXIST when a cleaner has it.
int Lock(int fd, const std::filesystem::path& path) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) return 0;
  ::close(fd);
  return EEXIST;
}

// Whether the link at path is one of a process's descriptors (in /proc).
bool IsDescriptorLink(const std::filesystem::path& path) {
#if defined(__linux__)
  struct statfs folder {};
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  return ::statfs(parent.c_str(), &folder) == 0 && folder.f_type == PROC_SUPER_MAGIC;
#else
  return path.string().rfind("/dev/fd/", 0) == 0;
#endif
}

}  // namespace

const bool kRenamesOpenFiles = true;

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

int CreateLockedFile(const std::filesystem::path& path, std::FILE*& file, bool readable) {
  const int access = readable ? O_RDWR : O_WRONLY;
  const int fd = ::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  if (const int error = Lock(fd, path); error != 0) return error;
  return Opened(fd, file, readable);
}

bool IsDeviceOrPipe(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return !S_ISDIR(st.st_mode);
  std::filesystem::path at = path;
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat link {};
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
    if (IsDescriptorLink(at)) return true;
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(at, error);
    if (error) return false;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return false;
}

bool IsSafeLink(const std::filesystem::path& path) {
  struct stat link {
  }, folder{};
  if (::lstat(path.c_str(), &link) != 0) return false;
  if (link.st_uid == ::geteuid() || link.st_uid == 0) return true;
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  return ::stat(parent.c_str(), &folder) == 0 && (folder.st_mode & S_IWOTH) == 0;
}

int OpenInPlace(const std::filesystem::path& path, std::FILE*& file) {
  struct stat st {};
  const int append = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? O_APPEND : 0;
  return Opened(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | append), file);
}

int OpenStandardOutput(std::FILE*& file) {
  return Opened(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0), file);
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

int MoveFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CreateLockedFolder(const std::filesystem::path& path, FolderLock& lock) {
  if (::mkdir(path.c_str(), 0700) != 0) return errno;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    ::rmdir(path.c_str());
    return error;
  }
  if (const int error = Lock(fd, path); error != 0) return error;
  lock = fd;
  return 0;
}

int LockFolder(const std::filesystem::path& path, FolderLock& lock) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return EBUSY;
  }
  lock = fd;
  return 0;
}

void ReleaseFolder(FolderLock& lock) {
  if (lock != kNoFolderLock) ::close(static_cast<int>(lock));
  lock = kNoFolderLock;
}

void RemoveIfUnlocked(const std::filesystem::path& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !(S_ISREG(named.st_mode) || S_ISDIR(named.st_mode)))
    return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) {
    std::error_code ignored;
    if (S_ISDIR(named.st_mode)) {
      std::filesystem::remove_all(path, ignored);
    } else {
      std::filesystem::remove(path, ignored);
    }
  }
  ::close(fd);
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

}  // namespace machine::host
