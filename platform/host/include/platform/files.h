// The machine's file services: where a file that a program names by its DOS
// name ("MIDAS.CFG", "image.vsp", a module) is found on the host.
//
// A bare file name is looked up in the current folder first, as on DOS; then,
// for the configuration file only, in the user's configuration folder; then
// in the data folder (run from the data folder, the user's configuration
// comes first). A name with a folder in it is used as it is. Until the
// host sets its folders (and after ResetMachine) only the current folder is
// looked in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

struct HostFolders {
  std::string config_name = "MIDAS.CFG";  // the name of the configuration file
  // When set, the configuration file is this file, for reading and writing,
  // and nothing else is looked up for it.
  std::filesystem::path config_file;
  std::filesystem::path user_config;  // the user's configuration folder, or empty
  std::filesystem::path data;         // the data folder, or empty
};

// The folders of the running program: the user's configuration folder is
// $XDG_CONFIG_HOME/bumpshow, by default ~/.config/bumpshow (the home folder
// of the user's account when HOME is not set; on Windows %APPDATA%\bumpshow);
// the data folder is $BUMPSHOW_DATA_DIR when set (with a warning when that is
// not a folder), else the one beside the executable (DataFolderBeside).
HostFolders DefaultHostFolders();

// The data folder of an executable: EXE_DIR/../share/bumpshow when it is a
// folder, else EXE_DIR itself when it holds the pictures (an unpacked zip),
// else the run folder of the build tree that holds the executable, else
// empty.
std::filesystem::path DataFolderBeside(const std::filesystem::path& executable);

void SetHostFolders(HostFolders folders);

// The host paths FindFile tries for a file of that name, in order; the
// first is taken when none exists.
std::vector<std::filesystem::path> LookupPaths(std::string_view name);

// The host path to open a file of that name for reading: the first place
// that holds it, or the name itself when none does.
std::string FindFile(std::string_view name);

// The host path to write a file of that name to. The configuration file goes
// to the current folder when it is there (or the host has no user folder),
// else to the user's configuration folder; never into the data folder, which
// belongs to the package: when that is the current folder, the file goes to
// the user's folder, and with none the result is empty (nowhere to write).
// Every other name is written as named.
std::string FileForWriting(std::string_view name);

// Opens path with these open(2) flags (O_NONBLOCK and O_CLOEXEC added, so
// that a FIFO cannot stall the open) and keeps it only when it is a regular
// file. Returns the descriptor, or -1 with errno set: EINVAL for a file that
// is not a regular one.
int OpenRegularFile(const std::string& path, int flags);

}  // namespace machine
