// The window frontend: the machine shown in an SDL2 window on a real-time
// clock, with the host's keys and audio output.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/frontend.h"
#include "platform/host_options.h"

namespace machine {

// How the picture fills the window at 4:3.
enum class Scaling {
  kSharp,         // whole-number enlargement, then a blend of at most one line
  kPixelPerfect,  // whole-number factors only, black borders
  kCrt,           // the VGA monitor: scanlines, a soft beam, a glow (platform/crt_look.h)
};

// What times the machine's refreshes in the window.
enum class Pacing {
  kClock,    // 70 Hz of the real clock; the display shows the newest picture
  kDisplay,  // every k-th retrace of the display, k the whole number nearest rate / 70
};

// Where the picture is drawn.
enum class Target {
  kOwnWindow,
  // A window of another program (XScreenSaver's, a screensaver's preview):
  // an X window's id, or a Windows HWND, whose child window the picture
  // fills. It is never moved, resized or closed.
  kForeignWindow,
  // The X display's root window, or the window XScreenSaver names in
  // XSCREENSAVER_WINDOW.
  kRootWindow,
};

// What the host's keys, buttons and pointer do.
enum class Input {
  kInteractive,  // the window's keys, and the program's
  kIgnored,      // nothing: the program that owns the window ends the show
  kEnds,         // any key, click or move of the pointer ends the program
};

// RGBA pixels, rows top to bottom, 4 bytes a pixel.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

struct WindowOptions {
  std::string title = "BUMPSHOW";
  bool escape_quits = true;  // false: Esc is queued as key 27
  bool pause_keys = true;    // Pause and P pause; false: P is typed
  // Initial window size; 0 x 0 picks one from the desktop.
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  Scaling scaling = Scaling::kSharp;
  Pacing pacing = Pacing::kClock;
  WindowIcon icon;  // none when empty; read when the window opens
  Target target = Target::kOwnWindow;
  std::uint64_t foreign_window = 0;  // with kForeignWindow
  // Other than interactive, the window saves no screenshots and has no
  // keys of its own (fullscreen, pause).
  Input input = Input::kInteractive;
};

// Adds the window's host options to a command line, applied to options:
// --window WxH, --fullscreen, --scaling sharp|pixel-perfect|crt,
// --pacing clock|display.
void AddWindowOptions(HostCommandLine& command_line, WindowOptions& options);

// Adds --window-id ID (an X window's id, or a Windows HWND, in hex after
// 0x or in decimal) and --root: the picture goes there, and the host's
// input is left to the program that owns the window.
void AddForeignWindowOptions(HostCommandLine& command_line, WindowOptions& options);

// A window of another program's id as --window-id and XSCREENSAVER_WINDOW
// give it: hex after "0x" or "0X", else decimal; nothing for 0 or any other
// text.
std::optional<std::uint64_t> ParseWindowId(std::string_view text);

// A box with the text and an OK button, on the host's desktop (SDL's: the
// system's own where it has one), marked as an error or not; waits until it
// is closed. False when none can be shown. Also machine::UseBoxWithoutConsole's.
bool ShowMessageBox(const std::string& title, const std::string& text, bool error = false);

// The window opens at the first refresh. Without a display the program ends
// with one line on stderr and exit code 1.
std::unique_ptr<Frontend> MakeWindowFrontend(const WindowOptions& options);

}  // namespace machine
