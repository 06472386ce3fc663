// The steps the effects share (all but the light scene): taking the
// WorkPage and setting up the screen, the smoothing pass and copy of each
// frame, and the run from set-up to the WorkPage given back.
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace demo {

enum class Seed { kNone, kTimeOfDay };

// Seeds the generator from the time of day first when the effect draws
// random numbers, then takes the WorkPage.
void TakeWorkPage(Seed seed);
// Mode 13h, the effect's palette, the VideoPage cleared and the WorkPage
// filled with work_fill.
void EnterMode13h(void (*set_palette)(), std::uint8_t work_fill = 0);
// Both of the above.
inline void StartEffect(Seed seed, void (*set_palette)(), std::uint8_t work_fill = 0) {
  TakeWorkPage(seed);
  EnterMode13h(set_palette, work_fill);
}

// passes smoothing passes over the WorkPage, then its copy to the VideoPage,
// which ends the frame.
void SmoothAndShow(std::uint8_t fade, int passes = 1);

// The set-up, the frames until one answers false, what follows the last
// frame (when given), and the WorkPage given back, on every path.
template <typename State>
void RunEffect(void (*set_up)(State&), bool (*frame)(State&), void (*after_last)() = nullptr) {
  struct GiveBackWorkPage {
    ~GiveBackWorkPage() { screen::FreeWorkPage(); }
  } give_back;
  State state;
  set_up(state);
  while (frame(state)) {
  }
  if (after_last != nullptr) after_last();
}

}  // namespace demo
