// The window frontend: the machine shown in an SDL2 window on a real-time
// clock, with the host's keys and audio output.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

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
};

// Adds the window's host options to a command line, applied to options:
// --window WxH, --fullscreen, --scaling sharp|pixel-perfect|crt,
// --pacing clock|display.
void AddWindowOptions(HostCommandLine& command_line, WindowOptions& options);

// The window opens at the first refresh. Without a display the program ends
// with one line on stderr and exit code 1.
std::unique_ptr<Frontend> MakeWindowFrontend(const WindowOptions& options);

}  // namespace machine
