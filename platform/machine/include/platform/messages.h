// The programs' one voice on stderr: every warning and error is one line
// "PROGRAM: what: why", through Warn or Error (or ErrorAtEnd, for a line
// that follows the program's last text screen).
#pragma once

#include <string>
#include <string_view>

namespace machine {

// The name messages start with; each program sets it once at the start of
// main. Until then it is the name the program was started by.
void SetProgramName(std::string_view name);
const std::string& ProgramName();

// "PROGRAM: what: why" ("PROGRAM: what" when why is empty), a line on
// stderr. Warn when the program goes on, Error for what failed.
void Warn(std::string_view what, std::string_view why = {});
void Error(std::string_view what, std::string_view why = {});

// An error line kept until the program ends: RunProgram writes it after the
// text screen, which it follows up (the frontend may own the terminal until
// then). A run starts with none kept.
void ErrorAtEnd(std::string_view what, std::string_view why = {});
// Writes the lines kept by ErrorAtEnd, or drops them.
void WriteKeptMessages();
void DropKeptMessages();

// What and why for a file of that name that could not be opened for
// reading, errno error: "NAME", "not found in ., /usr/share/bumpshow" when
// no place holds it, else the path tried and the system's reason.
struct Complaint {
  std::string what;
  std::string why;
};
Complaint CannotOpen(std::string_view name, int error);

// Text that belongs to the message before it (a usage line, a text screen),
// written on stderr as it is.
void MoreText(std::string_view text);

// Writes text on stdout and flushes it; when that fails, an error line and
// false.
bool WriteOut(std::string_view text);

// The line Warn and Error write, without its line end.
std::string MessageLine(std::string_view what, std::string_view why = {});

// While one lives, what the messages write is kept here instead of going to
// stderr (for tests). Not nested.
class CapturedMessages {
 public:
  CapturedMessages();
  ~CapturedMessages();
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  // Everything written since it was made, line ends included.
  std::string text() const;
};

}  // namespace machine
