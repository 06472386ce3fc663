// The stand-in PC: video and text memory, the VGA's DAC and status ports, the
// video BIOS, the text console, the keyboard, the clock, the environment and
// the host audio output. Everything above this layer sees the machine only
// through these calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace machine {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kGraphicsBytes = kScreenWidth * kScreenHeight;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextBytes = kTextColumns * kTextRows * 2;

inline constexpr int kModeGraphics = 0x13;
inline constexpr int kModeText = 3;

inline constexpr std::uint16_t kPortDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kPortDacData = 0x3C9;
inline constexpr std::uint16_t kPortInputStatus = 0x3DA;
inline constexpr std::uint8_t kStatusRetrace = 0x08;

// Refresh rate of the emulated display in mode 13h and text mode.
inline constexpr int kRefreshHz = 70;

// ---- memory ------------------------------------------------------------
std::uint8_t* GraphicsMemory();  // segment A000h, 64000 bytes
std::uint8_t* TextMemory();      // segment B800h, 4000 bytes: character, attribute

// ---- video BIOS --------------------------------------------------------
// Mode set: clears video and text memory, loads the default palette and puts
// the cursor at the top left.
void SetVideoMode(int mode);
int VideoMode();
// Cursor of display page 0, zero-based. A row of 25 or more hides it.
void SetCursorPosition(int column, int row);
int CursorColumn();
int CursorRow();

// ---- I/O ports (DAC 3C7h/3C8h/3C9h, input status 3DAh) -----------------
void OutPort(std::uint16_t port, std::uint8_t value);
std::uint8_t InPort(std::uint16_t port);

// The 256 DAC entries, three 6-bit components each (red, green, blue).
struct Dac {
  std::uint8_t rgb[256][3];
};
const Dac& DacState();
// The VGA BIOS's default 256-colour palette, as loaded by a mode set.
const Dac& DefaultPalette();

// ---- pacing ------------------------------------------------------------
// A complete frame stands in video memory: wait for the next refresh, which
// shows it.
void FrameEnd();
// Waits the given number of milliseconds; the screen stays live meanwhile.
void WaitMilliseconds(int milliseconds);
// Milliseconds on the machine's clock since it started.
double ElapsedMilliseconds();

// ---- text console ------------------------------------------------------
void ConsoleTextColour(int colour);      // low 4 bits and the blink bit 80h
void ConsoleTextBackground(int colour);  // low 3 bits
std::uint8_t ConsoleAttribute();
void ConsoleSetAttribute(std::uint8_t attribute);
// Text mode: spaces in the current colours; mode 13h: the whole picture in
// the palette index of the current attribute. Cursor to column 1, row 1.
void ConsoleClearScreen();
void ConsoleGotoXY(int column, int row);  // 1-based
int ConsoleWhereX();                      // 1-based
int ConsoleWhereY();
// Writes at the cursor in the current colours, wrapping at column 80 and
// scrolling the screen up when a line ends on row 25.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);

// ---- keyboard ----------------------------------------------------------
// Direct console input without echo: the character code, or 0 followed by
// the scan code on the next call for an extended key.
int ReadKeyNoEcho();
// Line input with echo at the cursor; ends at Enter, which is not returned.
std::string ReadLineWithEcho();

// Key codes and scan codes: platform/keys.h.

// ---- time of day and environment ---------------------------------------
struct TimeOfDay {
  int hours;
  int minutes;
  int seconds;
  int hundredths;
};
TimeOfDay GetTimeOfDay();
// The machine's environment: the host's, with a Sound Blaster setting of
// "A220 I5 D1 H5 T6" when the host has no BLASTER.
std::optional<std::string> GetEnvironment(std::string_view name);

// ---- host audio output -------------------------------------------------
struct AudioFormat {
  int rate;      // samples per second
  int channels;  // 1 or 2
  int bits;      // 8 (unsigned) or 16 (signed, little-endian)
  // The card plays nothing (No Sound): a host needs no output for it.
  bool silent = false;
};
// Fills the buffer with sample frames in the opened format.
using AudioSource = std::function<void(std::span<std::uint8_t>)>;
// The host's --nosound: the machine has no sound card, and the sound kit
// takes its No Sound device whatever the configuration says.
void SetNoSound(bool no_sound);
bool NoSound();
// Opens the output and starts pulling from source. When the host has no
// audio device the output plays into silence, with one warning on stderr.
void OpenAudio(const AudioFormat& format, AudioSource source);
// While locked, the source is not called.
void LockAudio();
void UnlockAudio();
void CloseAudio();
// The samples the source gives from now on are the music from the machine's
// time now: a frontend whose clock follows the sound heard holds its clock
// until they are heard. Called with the audio locked.
void MusicStartsNow();

// ---- program lifecycle -------------------------------------------------
// Ends the program with an exit code; unwinds to the machine's entry.
[[noreturn]] void Exit(int code);
// Runs when the program ends, on every path; the newest first.
void AtExit(std::function<void()> action);

// Thrown by Exit; caught by the machine's entry.
struct ProgramExit {
  int code;
  // Set by a frontend that cannot show the program: what its screen holds
  // then is not the program's last word, and is not printed.
  bool host_failed = false;
};

}  // namespace machine
