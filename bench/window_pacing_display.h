// A simulated display for measuring the window: SDL reports its refresh
// rate, and SDL_RenderPresent (with vsync on) returns at its next retrace,
// as a GPU's vsync does. Linked into a program, it stands in for SDL's
// functions of these names and calls the real ones; built as a library of
// its own it can be preloaded into any program (LD_PRELOAD), set by the
// environment: SIMULATED_DISPLAY_HZ the rate reported, SIMULATED_DISPLAY_WAIT_HZ
// the rate presents wait at (the reported one when unset; 0: they do not
// wait).
#pragma once

#include <cstdint>

namespace simulated_display {

// Reports reported_hz and makes presents wait at wait_hz; 0 and 0: the real
// display.
void Simulate(double reported_hz, double wait_hz);

struct Counts {
  std::int64_t presents = 0;  // SDL_RenderPresent and window surface updates
  std::int64_t pictures = 0;  // of them, those that show a new picture
};
// Since the start, or the last Simulate.
Counts Read();

}  // namespace simulated_display
