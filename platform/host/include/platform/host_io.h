// The host's files, folders, clock and interrupts, in one form for POSIX
// hosts and one for Windows. Paths given as strings are UTF-8; files open in
// binary mode and are not inherited by programs started later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace machine::host {

// The path of a UTF-8 file name (on Windows, a conversion to UTF-16 rather
// than to the ANSI code page).
std::filesystem::path PathFromUtf8(std::string_view utf8);
// A path as UTF-8, for messages and for PathFromUtf8.
std::string Utf8FromPath(const std::filesystem::path& path);

// A path as messages name it (Quoted, in UTF-8); "-" is the standard output.
std::string QuotedPath(const std::filesystem::path& path);

// open(2) with the flags of <fcntl.h> (O_RDONLY, O_WRONLY, O_CREAT, O_EXCL,
// O_TRUNC) and kNoStall. Returns the descriptor, or -1 with errno set.
int Open(const std::filesystem::path& path, int flags, int mode = 0666);
// The flag that keeps an open from waiting for the other end of a FIFO.
extern const int kNoStall;
// read(2), write(2) and close(2) of a descriptor Open gave, and a move to
// offset bytes from its start (64 bits on every host).
std::ptrdiff_t ReadSome(int fd, void* data, std::size_t size);
std::ptrdiff_t WriteSome(int fd, const void* data, std::size_t size);
int Close(int fd);
std::int64_t SeekTo(int fd, std::int64_t offset);
// fseek(3) and ftell(3) of a stream with 64-bit positions on every host.
int SeekStream(std::FILE* file, std::int64_t offset, int whence);
std::int64_t TellStream(std::FILE* file);
// Whether the descriptor is a regular file (not a FIFO, device or folder).
bool IsRegularFile(int fd);
// Whether a write failed for want of room (the disk or the user's quota).
bool IsDiskFull(int error);

// main's arguments in UTF-8: argv itself, or on Windows (whose argv is in
// the ANSI code page) copies made from the command line's UTF-16.
char** Utf8Arguments(int argc, char** argv);

// The running program's file, or empty when the host does not say.
std::filesystem::path ExecutablePath();
// The user's own folder for the programs' files: $XDG_CONFIG_HOME/bumpshow
// (by default ~/.config/bumpshow), on Windows %APPDATA%\bumpshow; empty when
// the environment names none.
std::filesystem::path UserConfigFolder();
// The file that swallows what is written to it.
extern const char kNullDevice[];
// The standard descriptors, for IsTerminal.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;
bool IsTerminal(int fd);
// Whether the program has a console (or a file or pipe) its stderr reaches:
// always on POSIX; on Windows not for a window program started from the
// desktop.
bool HasConsole();
// Writes UTF-8 text on a stream and flushes it: on a Windows console as
// UTF-16, elsewhere as it is. False when it could not be written.
bool WriteText(std::FILE* out, std::string_view text);
// Turns on escape codes (ESC [ K) on a terminal; false where the console
// does not take them.
bool EnableEscapeCodes(std::FILE* out);

// The local time of day of t.
std::tm LocalTime(std::time_t t);

// handler runs when the user or the system asks the program to end: SIGINT,
// SIGTERM, SIGHUP, SIGQUIT and SIGPIPE (a reader of its output that has
// gone); on Windows Ctrl+C, Ctrl+Break, closing the console
// window, logging off and shutting down. It gets the signal (on Windows
// SIGINT for Ctrl+C and Ctrl+Break, SIGTERM for the others). It may run on
// another thread or in a signal handler: it must only set a flag.
void OnInterrupt(void (*handler)(int signal));

}  // namespace machine::host
