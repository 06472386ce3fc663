// The host's file calls on Windows: UTF-16 paths, binary files not inherited
// by child processes, MoveFileExW for a rename that replaces, devices (NUL,
// CON) written in place.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string_view>

#include "host_files.h"

namespace machine::host {
namespace {

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    default:
      return EIO;
  }
}

int Opened(int fd, std::FILE*& file, bool readable = false) {
  if (fd < 0) return errno;
  file = ::_fdopen(fd, readable ? "w+b" : "wb");
  if (file != nullptr) return 0;
  const int error = errno;
  ::_close(fd);
  return error;
}

constexpr int kWriteFlags = _O_WRONLY | _O_BINARY | _O_NOINHERIT;

bool SameLetters(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A name Windows keeps for a device in every folder (NUL, CON, COM1, ...),
// or a device or pipe of the device namespace (\\.\NUL, \\.\pipe\NAME): written in
// place, never replaced. GetFileAttributesW fails on some of them.
bool IsDevice(const std::filesystem::path& path) {
  std::wstring_view name = path.native();
  if (name.starts_with(LR"(\\.\)") || name.starts_with(LR"(//./)")) {
    name.remove_prefix(4);
    if (name.size() > 5 && SameLetters(name.substr(0, 5), L"pipe\\")) return true;
    if (name.find_first_of(L"\\/") == std::wstring_view::npos) return !name.empty();
  }
  if (const std::size_t slash = name.find_last_of(L"\\/:"); slash != std::wstring_view::npos)
    name.remove_prefix(slash + 1);
  for (const wchar_t* device : {L"NUL", L"CON", L"PRN", L"AUX", L"CONIN$", L"CONOUT$"})
    if (SameLetters(name, device)) return true;
  if (name.size() == 4 && name[3] >= L'1' && name[3] <= L'9')
    return SameLetters(name.substr(0, 3), L"COM") || SameLetters(name.substr(0, 3), L"LPT");
  return false;
}

}  // namespace

const bool kRenamesOpenFiles = false;

int Inspect(const std::filesystem::path& path, bool follow, FileInfo& info) {
  info = {};
  if (IsDevice(path)) {
    info.type = FileType::kOther;
    return 0;
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : ErrnoOf(error);
  }
  info.rights = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  if (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    info.type = FileType::kLink;
    return 0;
  }
  struct _stat64 st {};
  if (::_wstat64(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if ((st.st_mode & _S_IFMT) == _S_IFREG) {
    info.type = FileType::kRegular;
  } else if ((st.st_mode & _S_IFMT) == _S_IFDIR) {
    info.type = FileType::kFolder;
  } else {
    info.type = FileType::kOther;
  }
  return 0;
}

int CreateLockedFile(const std::filesystem::path& path, std::FILE*& file, bool readable) {
  // An existing name, a link included, makes the creation fail.
  const int access = readable ? (kWriteFlags & ~_O_WRONLY) | _O_RDWR : kWriteFlags;
  const int fd = ::_wopen(path.c_str(), access | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno;
  OVERLAPPED whole{};
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    ::_close(fd);
    return EEXIST;
  }
  return Opened(fd, file, readable);
}

bool IsDeviceOrPipe(const std::filesystem::path& path) {
  if (IsDevice(path)) return true;
  const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// Links there belong to whoever may make them in that folder.
bool IsSafeLink(const std::filesystem::path&) { return true; }

int OpenInPlace(const std::filesystem::path& path, std::FILE*& file) {
  // CON written is the console's output, which every Windows opens by the
  // name CONOUT$ (not every one by CON).
  const bool console = IsDevice(path) && SameLetters(path.filename().native(), L"CON");
  return Opened(::_wopen(console ? L"CONOUT$" : path.c_str(), kWriteFlags), file);
}

int OpenStandardOutput(std::FILE*& file) {
  ::_setmode(1, _O_BINARY);
  return Opened(::_dup(1), file);
}

// Files have no permission bits: a new file is as writable as any.
int SetRights(std::FILE*, unsigned) { return 0; }

int SyncFile(std::FILE* file) {
  if (std::fflush(file) != 0 || ::_commit(::_fileno(file)) != 0) return errno;
  return 0;
}

// The rename was written through to the disk.
int SyncFolder(const std::filesystem::path&) { return 0; }

int MoveFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A folder is moved only where nothing is: MOVEFILE_REPLACE_EXISTING
  // refuses folders.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  return ErrnoOf(GetLastError());
}

int ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  return ErrnoOf(GetLastError());
}

int CreateLockedFolder(const std::filesystem::path& path, FolderLock& lock) {
  if (!CreateDirectoryW(path.c_str(), nullptr)) return ErrnoOf(GetLastError());
  // Held open without sharing its deletion: no cleaner can remove it.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return EEXIST;
  lock = reinterpret_cast<FolderLock>(handle);
  return 0;
}

int LockFolder(const std::filesystem::path& path, FolderLock& lock) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
  lock = reinterpret_cast<FolderLock>(handle);
  return 0;
}

void ReleaseFolder(FolderLock& lock) {
  if (lock != kNoFolderLock) CloseHandle(reinterpret_cast<HANDLE>(lock));
  lock = kNoFolderLock;
}

void RemoveIfUnlocked(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return;
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Opened without sharing: fails while its writer holds it.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  if (!folder) {
    OVERLAPPED whole{};
    const bool free =
        LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole);
    CloseHandle(handle);
    if (free) DeleteFileW(path.c_str());
    return;
  }
  CloseHandle(handle);
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string UserHome() {
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  return profile != nullptr ? std::filesystem::path(profile).string() : std::string();
}

}  // namespace machine::host
