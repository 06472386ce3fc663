/*
 * Builds the program's messages and sends them to a stream, a capture buffer or a text box.
 * Message functions compose a line with the program's name and pass it to Write, which picks the
 * destination from one shared Voice. Errors can also be kept back until they are written or
 * dropped. The Voice's mutex is not recursive, so code holding it must not call MessageLine,
 * ProgramName or Write, which lock it themselves.
 */
#include "platform/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/host_io.h"

namespace machine {
namespace {

// The state shared by the whole process; its mutex guards the texts as threads add to them.
struct Voice {
  std::mutex mutex;
  std::string name;
  bool capturing = false;
  std::string captured;
  std::string kept;  // by ErrorAtEnd
  // Without a console: the text for the box, and what it asks of it.
  MessageBox box = nullptr;
  std::string boxed;
  Notice notice = Notice::kNone;
};

// Made on first use, so messages work even from code that runs before main.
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

// Text for stderr or stdout; false when it could not be written.
bool Write(std::FILE* out, std::string_view text, Notice notice) {
  // Capture comes before the box and takes only stderr; the box takes both streams. The lock is
  // held through the real write, so messages from different threads do not mix.
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  if (voice.capturing && out == stderr) {
    voice.captured += text;
    return true;
  }
  if (voice.box != nullptr) {
    voice.boxed += text;
    // The strongest notice so far is kept, and empty text does not raise it.
    if (!text.empty()) voice.notice = std::max(voice.notice, notice);
    return true;
  }
  return host::WriteText(out, text);
}

void Write(std::string_view text, Notice notice = Notice::kError) { Write(stderr, text, notice); }

void ShowBox() {
  Voice& voice = TheVoice();
  std::string text, title;
  Notice notice;
  {
    // The text is taken out under the lock and shown after it is released, so a message written
    // while the box is open does not deadlock.
    std::lock_guard lock(voice.mutex);
    text.swap(voice.boxed);
    notice = voice.notice;
    title = voice.name;
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (notice != Notice::kNone && !text.empty()) voice.box(title, text, notice == Notice::kError);
}

}  // namespace

// Control bytes become visible, so a name cannot break a message line: a line feed turns into
// \x0A. Bytes from 0x80 up pass unchanged, which keeps UTF-8 names readable.
std::string Quoted(std::string_view name) {
  std::string quoted = "'";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      quoted += c;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    quoted += escaped;
  }
  return quoted + "'";
}

std::string host::QuotedPath(const std::filesystem::path& path) {
  if (path == "-") return "standard output";
  return Quoted(Utf8FromPath(path));
}

void SetProgramName(std::string_view name) {
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  voice.name = name;
}

const std::string& ProgramName() {
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  // The first call without a set name fixes the fallback for later ones.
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

void Warn(std::string_view what, std::string_view why) {
  // A warning alone opens no box, but its text appears in one that an error or other output calls
  // for.
  Write(MessageLine(what, why) + "\n", Notice::kNone);
}

void Error(std::string_view what, std::string_view why) { Write(MessageLine(what, why) + "\n"); }

void MoreText(std::string_view text) { Write(text); }

void ErrorAtEnd(std::string_view what, std::string_view why) {
  // Composed before locking, because MessageLine takes the same mutex.
  const std::string line = MessageLine(what, why) + "\n";
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  voice.kept += line;
}

void WriteKeptMessages() {
  std::string kept;
  {
    Voice& voice = TheVoice();
    std::lock_guard lock(voice.mutex);
    // Swapping empties the store, so a second call does not repeat the messages, and frees the
    // mutex for Write.
    kept.swap(voice.kept);
  }
  Write(kept);
}

void DropKeptMessages() {
  Voice& voice = TheVoice();
  std::lock_guard lock(voice.mutex);
  voice.kept.clear();
}

Complaint CannotOpen(std::string_view name, int error) {
  const std::vector<std::filesystem::path> paths = LookupPaths(name);
  // When several places were searched, a missing file is reported with their folders, an empty
  // folder as '.'. Other errors name the one path FindFile gives.
  if (error == ENOENT && paths.size() > 1) {
    std::string places;
    for (const std::filesystem::path& path : paths) {
      const std::filesystem::path folder = path.parent_path();
      places += (places.empty() ? "" : ", ") + Quoted(folder.empty() ? "." : folder.string());
    }
    return {Quoted(name), "not found in " + places};
  }
  return {Quoted(FindFile(name)), error == EINVAL ? "not a regular file" : std::strerror(error)};
}

bool WriteText(std::FILE* out, std::string_view text, Notice notice) {
  return Write(out, text, notice);
}

void UseBoxWithoutConsole(MessageBox box) {
  if (host::HasConsole()) return;
  Voice& voice = TheVoice();
  {
    std::lock_guard lock(voice.mutex);
    // ShowBox takes its title from this name, so it is filled in now.
    if (voice.name.empty()) voice.name = StartedAs();
    voice.box = box;
  }
  // After main, or std::exit: the voice was made first, so it outlives this.
  std::atexit(ShowBox);
}

bool WriteOut(std::string_view text) {
  // Cleared so that an old error is not blamed on this write; if the failure sets none, EIO stands
  // in.
  errno = 0;
  if (Write(stdout, text, Notice::kRead)) return true;
  Error("standard output", std::strerror(errno != 0 ? errno : EIO));
  std::clearerr(stdout);
  return false;
}

// The flag and buffer belong to the process, not to this object, so captures must not overlap.
// Starting and ending one both discard the text.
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
