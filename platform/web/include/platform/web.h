// The browser frontends (emscripten). The page's script provides Module.host,
// the object these frontends call for the picture, the sound, the keys and
// the browser's event loop; platform/web/page/host.js describes it.
#pragma once

#include <memory>

#include "platform/frontend.h"

namespace machine {

// How real time meets the browser's animation frames.
enum class WebPacing {
  // Refreshes at 70 Hz of the clock; each animation frame draws the newest
  // picture.
  kAudioClock,
  // Each refresh waits for an animation frame: smooth, at the display's speed.
  kDisplay,
};

// Real time: refreshes at 70 Hz of a clock that follows the audio heard;
// the screen drawn on the page's canvas; the kit's output posted to an
// AudioWorklet; Esc quits; the page's pause stops the clock. When the host
// has checkLine, every frame's checksum line goes to it, as the check
// frontend's do.
std::unique_ptr<Frontend> MakeWebFrontend(WebPacing pacing);

// The virtual clock as fast as it runs, handing the browser its event loop
// now and then. Each recorded frame's checksum line goes to host.checkLine,
// and, when the host has host.audio, the samples to it.
std::unique_ptr<Frontend> MakeWebCheckFrontend(TimeOfDay start);

}  // namespace machine
