// The host's file calls behind the machine's file services, one form per
// host system. Each returns 0 or an errno value unless it says otherwise.
#pragma once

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
// through a link or over an existing file; rights 0666 less the umask.
int CreateNewFile(const std::filesystem::path& path, std::FILE*& file, bool readable = false);
// An existing file (a device, a pipe) opened for binary writing.
int OpenForWriting(const std::filesystem::path& path, std::FILE*& file);
int SetRights(std::FILE* file, unsigned rights);
// Flushes the file's buffers and its bytes to the disk.
int SyncFile(std::FILE* file);
// Flushes a folder's entries (a rename in it) to the disk.
int SyncFolder(const std::filesystem::path& folder);
// Renames from over to, replacing to.
int ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to);
// A new folder only this user can enter; fails when anything is there.
int CreatePrivateFolder(const std::filesystem::path& path);

// The home folder of the user's account, or empty.
std::string UserHome();

long ProcessId();
// True only when no process of that id exists.
bool ProcessGone(long pid);

}  // namespace machine::host
