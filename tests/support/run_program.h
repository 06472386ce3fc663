// Runs a program in a folder with extra environment settings and keeps what
// it printed.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"

namespace test_support {

struct RunResult {
  // Stays -1 when no exit code was had: CreateProcessW failed on Windows, or a signal ended the
  // program elsewhere.
  int code = -1;
  std::string out;
  std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Settings that keep a program away from the user's configuration folder and
// from the data folder: both are empty folders under dir.
inline Environment EmptyHostFolders(const std::filesystem::path& dir) {
  // Folders that are already there are no error, so the same dir can be given for several runs.
  std::filesystem::create_directories(dir / "config");
  std::filesystem::create_directories(dir / "data");
#ifdef _WIN32
  const char* user_folder = "APPDATA";
#else
  const char* user_folder = "XDG_CONFIG_HOME";
#endif
  return {{user_folder, (dir / "config").string()}, {"BUMPSHOW_DATA_DIR", (dir / "data").string()}};
}

#ifdef _WIN32
namespace detail {

// One argument as the C runtime splits a command line: quoted, with the
// backslashes before a quote doubled.
inline std::wstring Quoted(const std::wstring& argument) {
  // The run of backslashes is held back until the next character shows whether it must be doubled.
  // Before a quote, n of them become 2n + 1, the last one escaping the quote: one backslash and a
  // quote come out as three backslashes and a quote. Before other characters they are left as they
  // are.
  std::wstring out = L"\"";
  int backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(static_cast<std::size_t>(c == L'"' ? 2 * backslashes + 1 : backslashes), L'\\');
    backslashes = 0;
    out += c;
  }
  // A run at the end stands before the closing quote, so it is doubled too: a folder name ending
  // in one backslash gets two. Otherwise the backslash would escape the closing quote and the next
  // argument would run into this one.
  out.append(static_cast<std::size_t>(2 * backslashes), L'\\');
  return out + L"\"";
}

// The handle can pass to a child process, and the caller closes it. With existing set, the file
// must be there already and is not emptied; otherwise it is created or cut to nothing.
inline HANDLE Inheritable(const std::filesystem::path& path, bool existing = false) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     existing ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace detail
#endif

// The first argument is the program, so the list must not be empty. Output goes to files in dir
// and not to pipes, so a program that prints a lot cannot block on a full pipe while this waits
// for it. A stdout_to path must exist already, as it is opened without being created.
inline RunResult RunIn(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                       const Environment& environment = {},
                       const std::filesystem::path& stdout_to = {}) {
  const std::filesystem::path out_path = dir / ".stdout", err_path = dir / ".stderr";
  RunResult result;
#ifdef _WIN32
  std::wstring command_line;
  for (const auto& a : arguments)
    command_line += (command_line.empty() ? L"" : L" ") + detail::Quoted(std::filesystem::path(a));
  // The child inherits this environment, changed for the while.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
  // The old values are noted before each change; a name with no old value is kept as nullopt,
  // which the loop at the end turns into a null pointer, removing the variable again.
  for (const auto& [name, value] : environment) {
    const std::wstring wide_name = std::filesystem::path(name);
    wchar_t old[32768];
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), old, 32768);
    saved.emplace_back(wide_name,
                       length > 0 ? std::optional(std::wstring(old, length)) : std::nullopt);
    SetEnvironmentVariableW(wide_name.c_str(), std::filesystem::path(value).c_str());
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput =
      detail::Inheritable(stdout_to.empty() ? out_path : stdout_to, !stdout_to.empty());
  startup.hStdError = detail::Inheritable(err_path);
  PROCESS_INFORMATION process{};
  // The buffer is passed by data() because CreateProcessW may write to it. The TRUE lets the child
  // inherit the output handles; without it the redirection would not work.
  if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(),
                     &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) result.code = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // These handles do not share deletion, so they are closed before the files are removed below.
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  for (const auto& [name, value] : saved)
    SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
#else
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leaves by _exit, so it neither runs the test program's exit handlers nor flushes
    // its copied output buffers. The codes 126 and 127 tell a folder that could not be entered
    // from a program that could not be started.
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Set in the child only, so the parent's environment needs no restoring here.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const int out = stdout_to.empty() ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                      : open(stdout_to.c_str(), O_WRONLY);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    // execv takes pointers to non-const characters but does not change them; the strings live on
    // in arguments.
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  const auto text = [](const std::filesystem::path& p) {
    const auto bytes = ReadBytes(p);
    return std::string(bytes.begin(), bytes.end());
  };
  result.out = text(out_path);
  result.err = text(err_path);
#ifdef _WIN32
  // Text lines end in CR LF on Windows: the lines as the tests write them.
  for (std::string* output : {&result.out, &result.err}) {
    for (std::size_t at; (at = output->find("\r\n")) != std::string::npos;) output->erase(at, 1);
  }
#endif
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

// The id of a process that has ended and been reaped: no process has it
// (until the system hands it out again, long after).
inline pid_t GonePid() {
#ifdef _WIN32
  wchar_t system[MAX_PATH];
  const std::wstring cmd =
      std::wstring(system, GetSystemDirectoryW(system, MAX_PATH)) + L"\\cmd.exe";
  std::wstring command_line = L"cmd.exe /c exit";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(cmd.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The id is a plain number in the struct, still readable after the handles are closed.
  return static_cast<pid_t>(process.dwProcessId);
#else
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  // Without the wait, the ended child would stay as a zombie and its id would still be taken.
  waitpid(pid, nullptr, 0);
  return pid;
#endif
}

}  // namespace test_support
