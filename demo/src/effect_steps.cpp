/*
 * Prepares the page and screen for an effect and turns the WorkPage into each frame's picture.
 * TakeWorkPage must come before EnterMode13h, which already fills that page.
 */
#include "effect_steps.h"

#include "demo/random.h"
#include "screen/page_filter.h"

namespace demo {

void TakeWorkPage(Seed seed) {
  if (seed == Seed::kTimeOfDay) Randomize();
  screen::AllocWorkPage();
}

void EnterMode13h(void (*set_palette)(), std::uint8_t work_fill) {
  screen::SetMode13h();
  set_palette();
  screen::FillPage(screen::VideoPage, 0);
  screen::FillPage(screen::WorkPage, work_fill);
}

void SmoothAndShow(std::uint8_t fade, int passes) {
  for (int pass = 0; pass < passes; ++pass)
    screen::BlurFadePage(screen::WorkPage, screen::WorkPage, fade);
  screen::CopyPage(screen::WorkPage, screen::VideoPage);
}

}  // namespace demo
