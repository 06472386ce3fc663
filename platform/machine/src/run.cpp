/*
 * Runs a program on a frontend from start to exit code. Normal returns, ProgramExit and host
 * faults all lead to the same ending: exit actions, then the frontend's finish, then its removal.
 * The text screen and kept messages are written last, after the frontend is gone. The screen
 * survives because it lives in the machine's State.
 */
#include "platform/run.h"

#include <atomic>
#include <cstdio>
#include <exception>

#include "platform/cp437.h"
#include "platform/host_services.h"
#include "platform/messages.h"
#include "state.h"

namespace machine {
namespace {

std::atomic<int> quit_signal{0};

void Interrupted(int signal) {
  quit_signal.store(signal, std::memory_order_relaxed);
  RequestQuit();
}

void RunExitActions(int& code) {
  auto& actions = detail::S().exit_actions;
  while (!actions.empty()) {
    auto action = std::move(actions.back());
    // Removed before it runs, so an action that exits is not run twice. Its exit code replaces the
    // earlier one and the remaining actions still run, including those added meanwhile.
    actions.pop_back();
    try {
      action();
    } catch (const ProgramExit& e) {
      code = e.code;
    }
  }
}

}  // namespace

int QuitSignal() { return quit_signal.load(std::memory_order_relaxed); }

// Trailing blanks are cut from each row. Empty rows are held back until a later row has text, so
// gaps inside the screen stay and those at the bottom vanish.
std::string TextScreenAsUtf8() {
  const std::uint8_t* text = TextMemory();
  std::string out;
  std::string pending_blank_lines;
  for (int row = 0; row < kTextRows; ++row) {
    int end = kTextColumns;
    while (end > 0) {
      std::uint8_t c = text[(row * kTextColumns + end - 1) * 2];
      if (c != ' ' && c != 0 && c != 0xFF) break;
      --end;
    }
    if (end == 0) {
      pending_blank_lines += '\n';
      continue;
    }
    out += pending_blank_lines;
    pending_blank_lines.clear();
    for (int column = 0; column < end; ++column)
      AppendUtf8(out, Cp437ToUnicode(text[(row * kTextColumns + column) * 2]));
    out += '\n';
  }
  return out;
}

int RunProgram(std::unique_ptr<Frontend> frontend, const std::function<int()>& program,
               std::FILE* screen_out) {
  InstallFrontend(std::move(frontend));
  DropKeptMessages();
  quit_signal.store(0, std::memory_order_relaxed);
  host_services::OnInterrupt(Interrupted);

  int code = 0;
  bool host_failed = false;
  try {
    code = program();
  } catch (const ProgramExit& e) {
    code = e.code;
    host_failed = e.host_failed;
  } catch (const std::exception& e) {
    // A fault of the host (memory, a broken font file): one line, and the
    // program still ends through its exit actions.
    Error(e.what());
    code = 1;
  }
  // A run the user ended leaves nothing that must be read.
  const bool quit = QuitRequested();
  // Must precede the exit actions, or a pending quit would throw from their first wait.
  detail::S().exiting = true;
  RunExitActions(code);
  CurrentFrontend().Finish();
  InstallFrontend(std::make_unique<VirtualFrontend>());  // closes the host's window or terminal
  // The mode is read after the exit actions, so one that returns to text mode gets its screen
  // written.
  if (screen_out != nullptr && VideoMode() == kModeText && !host_failed) {
    const Notice notice = code != 0 ? Notice::kError : quit ? Notice::kNone : Notice::kRead;
    WriteText(screen_out, TextScreenAsUtf8(), notice);
  }
  if (screen_out != nullptr) WriteKeptMessages();
  return code;
}

}  // namespace machine
