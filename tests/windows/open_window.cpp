// open_window PROGRAM [ARGUMENT]...: starts PROGRAM as Explorer does on a
// double-click or a drop (no console, no standard handles, in the
// program's folder), waits for its first window and prints what it is:
//   box TITLE      a dialog (a message box), then each line of its text
//   window TITLE   any other window
// then closes it (a box by its button), waits for the program to end and
// prints "exit CODE". Exits 0 when all of this happened, else 1.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr DWORD kWaitMs = 120000;

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

struct Search {
  DWORD process;
  HWND window = nullptr;
};

BOOL CALLBACK TakeVisibleWindow(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search.process || !IsWindowVisible(window)) return TRUE;
  search.window = window;
  return FALSE;
}

// A box's text is in its static controls; its button is the last button.
struct BoxParts {
  std::string text;
  HWND button = nullptr;
};

BOOL CALLBACK TakeBoxPart(HWND child, LPARAM data) {
  auto& parts = *reinterpret_cast<BoxParts*>(data);
  const std::wstring kind = ClassOf(child);
  if (_wcsicmp(kind.c_str(), L"Button") == 0) {
    parts.button = child;
  } else if (const std::wstring text = TextOf(child); !text.empty()) {
    parts.text += Utf8(text) + "\n";
  }
  return TRUE;
}

std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: open_window PROGRAM [ARGUMENT]...\n", stderr);
    return 2;
  }
  const std::filesystem::path program = std::filesystem::absolute(argv[1]);
  std::wstring command = Quoted(program.wstring());
  for (int i = 2; i < argc; ++i) command += L" " + Quoted(argv[i]);
  // Explorer has no console the program could attach to.
  FreeConsole();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // all three null
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      program.parent_path().c_str(), &startup, &process)) {
    std::fprintf(stderr, "open_window: cannot start the program: error %lu\n", GetLastError());
    return 1;
  }
  Search search{process.dwProcessId};
  const ULONGLONG deadline = GetTickCount64() + kWaitMs;
  while (search.window == nullptr && GetTickCount64() < deadline &&
         WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT)
    EnumWindows(TakeVisibleWindow, reinterpret_cast<LPARAM>(&search));
  if (search.window == nullptr) {
    std::puts("no window");
  } else if (ClassOf(search.window) == L"#32770") {
    BoxParts parts;
    EnumChildWindows(search.window, TakeBoxPart, reinterpret_cast<LPARAM>(&parts));
    std::printf("box %s\n%s", Utf8(TextOf(search.window)).c_str(), parts.text.c_str());
    if (parts.button != nullptr) {
      PostMessageW(parts.button, BM_CLICK, 0, 0);
    } else {
      PostMessageW(search.window, WM_CLOSE, 0, 0);
    }
  } else {
    std::printf("window %s\n", Utf8(TextOf(search.window)).c_str());
    PostMessageW(search.window, WM_CLOSE, 0, 0);
  }
  DWORD code = 1;
  const bool ended = WaitForSingleObject(process.hProcess, kWaitMs) == WAIT_OBJECT_0;
  if (ended) {
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("exit %lu\n", code);
  } else {
    std::puts("still running");
    TerminateProcess(process.hProcess, 1);
  }
  std::fflush(stdout);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return search.window != nullptr && ended ? 0 : 1;
}
