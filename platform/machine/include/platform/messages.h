// The programs' one voice on stderr: every warning and error is one line
// "PROGRAM: what: why", through Warn or Error (or ErrorAtEnd, for a line
// that follows the program's last text screen).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace machine {

// The name messages start with; each program sets it once at the start of
// main. Until then it is the name the program was started by.
void SetProgramName(std::string_view name);
const std::string& ProgramName();

// A name (a file's, a folder's) as messages show it: in single quotes, its
// control characters escaped as \xHH, so that no name can break a line or
// send a terminal its codes.
std::string Quoted(std::string_view name);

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

// What a text asks of the user when the program has no console to show it.
enum class Notice {
  kNone,   // nothing: a warning, or the text of a run the user ended
  kRead,   // to be read: the closing text screen, the help
  kError,  // an error
};
// Writes text on out (stdout or stderr) and flushes it, as the host's
// console shows it (on Windows UTF-16 to a console, UTF-8 to a file or a
// pipe). False when it could not be written.
bool WriteText(std::FILE* out, std::string_view text, Notice notice);

// Shows text in a box titled title, marked as an error or not; false when
// it cannot.
using MessageBox = bool (*)(const std::string& title, const std::string& text, bool error);
// For a window program started with no console (on Windows, from the desktop):
// what it writes on stdout and stderr is kept, and when the program ends
// shown in one box titled with its name, if any of it is to be read (Error,
// ErrorAtEnd, MoreText, WriteOut, or WriteText with a notice). With a console
// (or a redirection) it does nothing.
void UseBoxWithoutConsole(MessageBox box);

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
