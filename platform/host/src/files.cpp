#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/host_io.h"
#include "platform/messages.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

HostFolders& Folders() {
  static HostFolders* folders = new HostFolders;
  return *folders;
}

// Anything of that name counts, not only a regular file: what cannot be
// opened as a file is then refused when it is opened, not passed over.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

bool Holds(const fs::path& folder, std::string_view name) {
  return !folder.empty() && Exists(folder / host::PathFromUtf8(name));
}

// Without a folder: no separator (on Windows a backslash too) and no drive.
bool IsBareName(std::string_view name) {
  const fs::path path = host::PathFromUtf8(name);
  return !name.empty() && path.filename() == path && !path.has_root_name() && name != "." &&
         name != "..";
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A named data folder that is not one is told once (for each name), however
// often the folders are asked for.
void CheckDataFolder(const fs::path& data) {
  static std::string told;
  std::error_code error;
  const fs::file_type type = fs::status(data, error).type();
  if (type == fs::file_type::directory || data.string() == told) return;
  told = data.string();
  Warn("BUMPSHOW_DATA_DIR: " + told, type == fs::file_type::not_found ? "no such folder"
                                     : error                          ? error.message()
                                                                      : "not a folder");
}

// The current folder is the data folder, which belongs to the package.
bool InDataFolder(const HostFolders& folders) {
  std::error_code error;
  return !folders.data.empty() && fs::equivalent(".", folders.data, error);
}

}  // namespace

fs::path DataFolderBeside(const fs::path& executable) {
  std::error_code error;
  const fs::path folder = executable.parent_path();
  const fs::path installed = folder.parent_path() / "share" / "bumpshow";
  if (fs::is_directory(installed, error)) return installed;
  // An unpacked zip: the programs beside their data.
  if (fs::is_regular_file(folder / "image.vsp", error)) return folder;
  // A build tree: the folder with the build's cache, and its run folder.
  for (fs::path up = folder; !up.empty(); up = up.parent_path()) {
    if (fs::exists(up / "CMakeCache.txt", error) && fs::is_directory(up / "run", error))
      return up / "run";
    if (up == up.root_path()) break;
  }
  return {};
}

HostFolders DefaultHostFolders() {
  HostFolders folders;
  folders.user_config = host::UserConfigFolder();
  const std::string data = EnvironmentValue("BUMPSHOW_DATA_DIR");
  if (!data.empty()) {
    folders.data = host::PathFromUtf8(data);
    CheckDataFolder(folders.data);
  } else {
    const fs::path executable = host::ExecutablePath();
    if (!executable.empty()) folders.data = DataFolderBeside(executable);
  }
  return folders;
}

void SetHostFolders(HostFolders folders) { Folders() = std::move(folders); }

std::vector<fs::path> LookupPaths(std::string_view name) {
  const HostFolders& folders = Folders();
  const bool config = name == folders.config_name;
  if (config && !folders.config_file.empty()) return {folders.config_file};
  if (!IsBareName(name)) return {host::PathFromUtf8(name)};
  std::vector<fs::path> paths;
  // Run from the data folder, the user's own configuration (saved to their
  // folder) comes before the package's.
  if (!config || !InDataFolder(folders)) paths.push_back(host::PathFromUtf8(name));
  if (config && !folders.user_config.empty())
    paths.push_back(folders.user_config / host::PathFromUtf8(name));
  if (!folders.data.empty()) paths.push_back(folders.data / host::PathFromUtf8(name));
  return paths;
}

std::string FindFile(std::string_view name) {
  const std::vector<fs::path> paths = LookupPaths(name);
  for (const fs::path& path : paths)
    if (Exists(path)) return host::Utf8FromPath(path);
  return host::Utf8FromPath(paths.front());
}

std::string FileForWriting(std::string_view name) {
  const HostFolders& folders = Folders();
  if (name != folders.config_name) return std::string(name);
  if (!folders.config_file.empty()) return host::Utf8FromPath(folders.config_file);
  const bool here = !InDataFolder(folders);
  if (here && (folders.user_config.empty() || Holds(".", name))) return std::string(name);
  if (folders.user_config.empty()) return {};
  return host::Utf8FromPath(folders.user_config / host::PathFromUtf8(name));
}

int OpenRegularFile(const std::string& path, int flags) {
  const int fd = host::Open(host::PathFromUtf8(path), flags | host::kNoStall, 0644);
  if (fd < 0) return -1;
  if (!host::IsRegularFile(fd)) {
    host::Close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace machine
