#include "platform/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/files.h"

namespace machine {
namespace {

struct Voice {
  std::mutex mutex;
  std::string name;
  bool capturing = false;
  std::string captured;
  std::string kept;  // by ErrorAtEnd
};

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

void Warn(std::string_view what, std::string_view why) { Write(MessageLine(what, why) + "\n"); }

void Error(std::string_view what, std::string_view why) { Write(MessageLine(what, why) + "\n"); }

void MoreText(std::string_view text) { Write(text); }

void ErrorAtEnd(std::string_view what, std::string_view why) {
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
  if (error == ENOENT && paths.size() > 1) {
    std::string places;
    for (const std::filesystem::path& path : paths) {
      const std::filesystem::path folder = path.parent_path();
      places += (places.empty() ? "" : ", ") + (folder.empty() ? "." : folder.string());
    }
    return {std::string(name), "not found in " + places};
  }
  return {FindFile(name), error == EINVAL ? "not a regular file" : std::strerror(error)};
}

bool WriteOut(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return true;
  Error("standard output", std::strerror(errno != 0 ? errno : EIO));
  std::clearerr(stdout);
  return false;
}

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
