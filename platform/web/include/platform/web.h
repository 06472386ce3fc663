// The browser frontends (emscripten). The page's script provides Module.host,
// the object these frontends call for the picture, the sound, the keys and
// the browser's event loop; page/host.js describes it.
#pragma once

#include <memory>

#include "platform/frontend.h"

namespace machine {

// Real time: refreshes at 70 Hz of a clock that follows the audio heard,
// each waiting for an animation frame; the screen drawn on the page's
// canvas; the kit's output posted to an AudioWorklet; Esc quits.
std::unique_ptr<Frontend> MakeWebFrontend();

// The virtual clock as fast as it runs, handing the browser its event loop
// now and then. Each recorded frame's checksum line goes to host.checkLine,
// and, when the host has host.audio, the samples to it.
std::unique_ptr<Frontend> MakeWebCheckFrontend(TimeOfDay start);

}  // namespace machine
