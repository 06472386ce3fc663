// The bump-mapped light scene: a relief lit by a swinging lamp, then the
// closing picture in a blue ramp.
#include "light_scene.h"

#include <cstdio>
#include <new>
#include <tuple>

#include "demo/effects.h"
#include "demo/random.h"
#include "platform/machine.h"
#include "screen/picture.h"
#include "screen/screen.h"

namespace demo {
namespace {

constexpr int kFrames = 400;
constexpr int kSwingPeriod = 80;
constexpr int kClosingPictureMs = 5000;

std::uint8_t* shift_page_x = nullptr;
std::uint8_t* shift_page_y = nullptr;
std::uint8_t* bump_page = nullptr;
std::uint8_t* light_page = nullptr;

light::LightPalette palette;
light::SwingAxis swing_x;
light::SwingAxis swing_y;

std::uint8_t* ObtainPage() {
  auto* page = new (std::nothrow) std::uint8_t[screen::kPageBytes];
  if (page == nullptr) {
    std::fputs("Out of memory for the light scene's pages\n", stderr);
    machine::Exit(1);
  }
  return page;
}

void ReleasePage(std::uint8_t*& page) {
  delete[] page;
  page = nullptr;
}

}  // namespace

void PrepareLightScene() {
  shift_page_x = ObtainPage();
  shift_page_y = ObtainPage();
  bump_page = ObtainPage();
  palette = {};
  palette.phase_counter = 1;
  palette.phase = 1;
  palette.offset[0] = palette.offset[1] = palette.offset[2] = 1;
  swing_x = {.amplitude = 0, .hold = 0, .up = true};
  swing_y = {.amplitude = 0, .hold = 0, .up = true};
  Randomize();
  for (int& choice : palette.divisor_choice) choice = static_cast<int>(Random(2));
}

void RunLightScene() {
  screen::LoadPicture("image.vsp", bump_page);
  swing_y.hold = 255;
  light::StepLightPalette(palette);
  screen::FillPage(shift_page_x, 0);
  screen::FillPage(shift_page_y, 0);
  light::BuildShiftPages(bump_page, shift_page_x, shift_page_y);

  screen::SetTextMode();
  ReleasePage(bump_page);
  light_page = ObtainPage();
  screen::LoadPicture("lamp.vsp", light_page);
  screen::SetMode13h();

  int lx = 1, ly = 0, t = 0;
  swing_x.amplitude = 70;
  swing_y.amplitude = 50;
  for (int frame = 0; frame < kFrames; ++frame) {
    light::RenderLightFrame(lx, ly, shift_page_x, shift_page_y, light_page, screen::VideoPage);
    screen::EndDirectFrame();
    light::StepLightPalette(palette);
    light::WanderAmplitude(swing_y);
    light::WanderAmplitude(swing_x);
    std::tie(lx, ly) = light::SwingOffset(swing_x.amplitude, swing_y.amplitude, t);
    if (++t == kSwingPeriod) t = 0;
  }

  for (int i = 1; i <= 255; ++i)
    screen::SetPaletteColour(static_cast<std::uint8_t>(i), 0, 0, i / 4);
  screen::LoadPicture("clog.bmp", screen::VideoPage);
  machine::WaitMilliseconds(kClosingPictureMs);
}

void ReleaseLightScene() {
  ReleasePage(shift_page_x);
  ReleasePage(shift_page_y);
  ReleasePage(light_page);
  ReleasePage(bump_page);  // still held when the scene never ran
}

}  // namespace demo
