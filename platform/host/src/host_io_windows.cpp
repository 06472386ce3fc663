// The host services on Windows: UTF-16 paths, binary descriptors of the C
// runtime, the console's control events for interrupts, the console of the
// program that started a window program, UTF-16 text to a console.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <shellapi.h>  // after windows.h

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/host_io.h"

namespace machine::host {

namespace fs = std::filesystem;

namespace {

void (*interrupt_handler)(int) = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  const bool keys = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (interrupt_handler != nullptr) interrupt_handler(keys ? SIGINT : SIGTERM);
  // Windows ends the program when this returns from a close, log-off or
  // shut-down event: wait here while the program ends on its own.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    Sleep(INFINITE);
  return TRUE;
}

// A signal raised in the program (std::raise) reaches the same handler.
void OnSignal(int number) {
  std::signal(number, OnSignal);  // the C runtime resets it to the default
  if (interrupt_handler != nullptr) interrupt_handler(number);
}

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// A window program (GUI subsystem) opens no console of its own, and has no
// stdout or stderr unless they were redirected; started from a console, its
// lines go to that console, before main runs.
struct ParentConsole {
  ParentConsole() {
    if (GetConsoleWindow() != nullptr) return;
    const bool out = Usable(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool err = Usable(GetStdHandle(STD_ERROR_HANDLE));
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out && std::freopen("CONOUT$", "w", stdout) != nullptr)
      std::setvbuf(stdout, nullptr, _IOLBF, 4096);
    if (!err && std::freopen("CONOUT$", "w", stderr) != nullptr)
      std::setvbuf(stderr, nullptr, _IONBF, 0);
  }
} parent_console;

std::wstring Utf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// The console behind a descriptor, or null when it is a file, a pipe or
// nothing.
HANDLE ConsoleOf(int fd) {
  if (fd < 0) return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

}  // namespace

const char kNullDevice[] = "NUL";
const int kNoStall = 0;

fs::path PathFromUtf8(std::string_view utf8) { return fs::path(Utf16(utf8)); }

std::string Utf8FromPath(const fs::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

int Open(const fs::path& path, int flags, int mode) {
  (void)mode;  // a new file is readable and writable
  return ::_wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

// The C runtime counts in unsigned ints: a larger request moves less, as
// read(2) and write(2) may.
std::ptrdiff_t ReadSome(int fd, void* data, std::size_t size) {
  return ::_read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}
std::ptrdiff_t WriteSome(int fd, const void* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}
int Close(int fd) { return ::_close(fd); }
std::int64_t SeekTo(int fd, std::int64_t offset) { return ::_lseeki64(fd, offset, SEEK_SET); }

int SeekStream(std::FILE* file, std::int64_t offset, int whence) {
  return ::_fseeki64(file, offset, whence);
}
std::int64_t TellStream(std::FILE* file) { return ::_ftelli64(file); }

bool IsRegularFile(int fd) {
  struct _stat64 info;
  return ::_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

bool IsDiskFull(int error) { return error == ENOSPC; }

char** Utf8Arguments(int argc, char** argv) {
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return argv;
  if (count == argc && arguments.empty()) {
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromPath(fs::path(wide[i])));
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
  }
  LocalFree(wide);
  return pointers.empty() ? argv : pointers.data();
}

fs::path ExecutablePath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return fs::path(name);
    }
    name.resize(name.size() * 2);
  }
}

fs::path UserConfigFolder() {
  const wchar_t* app_data = _wgetenv(L"APPDATA");
  if (app_data == nullptr) return {};
  const fs::path folder(app_data);
  return folder.is_absolute() ? folder / L"bumpshow" : fs::path();
}

// A console, not any character device (_isatty says yes to NUL).
bool IsTerminal(int fd) { return ConsoleOf(fd) != nullptr; }

bool HasConsole() {
  return GetConsoleWindow() != nullptr || Usable(GetStdHandle(STD_ERROR_HANDLE));
}

bool WriteText(std::FILE* out, std::string_view text) {
  const HANDLE console = ConsoleOf(::_fileno(out));
  if (console == nullptr)
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
  // The console shows UTF-16 as it is, whatever its code page.
  std::fflush(out);
  const std::wstring wide = Utf16(text);
  for (std::size_t at = 0; at < wide.size();) {
    DWORD written = 0;
    const auto count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 16384));
    if (!WriteConsoleW(console, wide.data() + at, count, &written, nullptr) || written == 0)
      return false;
    at += written;
  }
  return true;
}

bool EnableEscapeCodes(std::FILE* out) {
  const HANDLE console = ConsoleOf(::_fileno(out));
  DWORD mode = 0;
  if (console == nullptr || GetConsoleMode(console, &mode) == 0) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_s(&local, &t);
  return local;
}

void OnInterrupt(void (*handler)(int)) {
  interrupt_handler = handler;
  SetConsoleCtrlHandler(OnControl, TRUE);
  for (int number : {SIGINT, SIGTERM}) std::signal(number, OnSignal);
}

}  // namespace machine::host
