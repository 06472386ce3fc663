// The host's file calls behind the machine's file services, one form per
// host system. Each returns 0 or an errno value unless it says otherwise.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace machine::host {

// What a path names. Without follow, a link is reported as a link.
enum class FileType { kNone, kRegular, kFolder, kLink, kOther };
struct FileInfo {
  FileType type = FileType::kNone;
  unsigned rights = 0;  // permission bits
};
int Inspect(const std::filesystem::path& path, bool follow, FileInfo& info);

// A new file opened for binary writing (and reading, when readable), never
// through a link or over an existing file; rights 0666 less the umask. It is
// created holding an exclusive lock of its open file (not of the process, so
// that it holds across process namespaces and machines sharing the folder),
// which ends when the file is closed: EEXIST too when a cleaner took the
// new file for a leftover, so that the caller tries another name.
int CreateLockedFile(const std::filesystem::path& path, std::FILE*& file, bool readable = false);

// Whether writing to path means writing an existing device or pipe in place:
// a FIFO, a terminal, a device (NUL and CON on Windows), or the open file of
// a process reached through its descriptor links (/dev/stdout,
// /proc/self/fd/N), whatever that file is.
bool IsDeviceOrPipe(const std::filesystem::path& path);
// Whether the link at path may be followed to write: it belongs to the
// user or to root, or its folder is not writable by everyone.
bool IsSafeLink(const std::filesystem::path& path);
// Such a file opened for binary writing, at its end when it is a regular
// file.
int OpenInPlace(const std::filesystem::path& path, std::FILE*& file);
// The standard output, for binary writing.
int OpenStandardOutput(std::FILE*& file);
int SetRights(std::FILE* file, unsigned rights);
// Flushes the file's buffers and its bytes to the disk.
int SyncFile(std::FILE* file);
// Flushes a folder's entries (a rename in it) to the disk.
int SyncFolder(const std::filesystem::path& folder);
// Whether an open file can be renamed and removed (POSIX): the writer keeps
// its temporary open, and so locked, until it has its name or is gone.
// Windows refuses both while the file is open.
extern const bool kRenamesOpenFiles;
// Renames the folder from to to, where nothing is.
int MoveFolder(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames from over to, replacing to.
int ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to);
// A new folder only this user can enter, locked as CreateLockedFile locks
// a file until ReleaseFolder; fails when anything is there.
using FolderLock = std::intptr_t;
inline constexpr FolderLock kNoFolderLock = -1;
int CreateLockedFolder(const std::filesystem::path& path, FolderLock& lock);
// The lock of an existing folder, which it keeps when renamed; EBUSY when
// another writer holds it.
int LockFolder(const std::filesystem::path& path, FolderLock& lock);
void ReleaseFolder(FolderLock& lock);

// Removes the regular file or folder (with everything in it) at path when
// no writer holds its lock; anything else (a link, a device, a file in use)
// is left alone.
void RemoveIfUnlocked(const std::filesystem::path& path);

// The home folder of the user's account, or empty.
std::string UserHome();

}  // namespace machine::host
