/*
 * Writes the program's messages to standard error, each line led by the program's name, or
 * collects them while a CapturedMessages lives. The name, the capture flag and the captured text
 * sit in one shared Voice behind a mutex.
 */
#include "platform/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace machine {
namespace {

struct Voice {
  std::mutex mutex;
  std::string name;
  bool capturing = false;
  std::string captured;
};

// Made on first use, so messages work even during the start-up of other static objects.
Voice& TheVoice() {
  static Voice voice;
  return voice;
}

// The last part of the name the program was started by.
std::string StartedAs() {
#if defined(__GLIBC__)
  if (program_invocation_short_name != nullptr && *program_invocation_short_name != 0)
    return program_invocation_short_name;
#endif
  return "bumpshow";
}

void Write(std::string_view text) {
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  if (voice.capturing) {
    voice.captured += text;
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void SetProgramName(std::string_view name) {
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  voice.name = name;
}

const std::string& ProgramName() {
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  if (voice.name.empty()) voice.name = StartedAs();
  return voice.name;
}

std::string MessageLine(std::string_view what, std::string_view why) {
  std::string line = ProgramName();
  line += ": ";
  line += what;
  if (!why.empty()) {
    line += ": ";
    line += why;
  }
  return line;
}

// MessageLine takes and releases the lock, through ProgramName, before Write takes it; the mutex
// is not recursive, so neither may be called with it held.
void Warn(std::string_view what, std::string_view why) { Write(MessageLine(what, why) + "\n"); }

void Error(std::string_view what, std::string_view why) { Write(MessageLine(what, why) + "\n"); }

void MoreText(std::string_view text) { Write(text); }

bool WriteOut(std::string_view text) {
  // Cleared so that an old error is not reported; if the failure sets none, EIO stands in. The
  // flush brings out errors that buffering would hide until later.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return true;
  Error("standard output", std::strerror(errno != 0 ? errno : EIO));
  std::clearerr(stdout);
  return false;
}

// The capture state is shared, so only one object may live at a time: a second would clear the
// first one's text and end its capture.
CapturedMessages::CapturedMessages() {
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  voice.capturing = true;
  voice.captured.clear();
}

CapturedMessages::~CapturedMessages() {
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  voice.capturing = false;
  voice.captured.clear();
}

std::string CapturedMessages::text() const {
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  return voice.captured;
}

}  // namespace machine
