// The bump-mapped light scene: a relief lit by a swinging lamp, then the
// closing picture in a blue ramp.
#include "light_scene.h"

#include <memory>
#include <new>
#include <tuple>

#include "demo/effects.h"
#include "demo/random.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "screen/picture.h"
#include "screen/screen.h"

namespace demo {
namespace {

constexpr int kFrames = 400;
constexpr int kSwingPeriod = 80;
constexpr int kClosingPictureMs = 5000;
// The swing's widths as the lamp starts to move; the height axis holds its
// width for this many frames first.
constexpr std::int16_t kStartAmplitudeX = 70;
constexpr std::int16_t kStartAmplitudeY = 50;
constexpr std::uint16_t kStartHoldY = 255;

using Page = std::unique_ptr<std::uint8_t[]>;

// The nothrow form returns null on failure, which is turned into a message and exit code 1. The
// bytes are not initialised, so a page must be filled or loaded before it is read.
Page ObtainPage() {
  Page page(new (std::nothrow) std::uint8_t[screen::kPageBytes]);
  if (page == nullptr) {
    machine::Error("out of memory for the light scene's pages");
    machine::Exit(1);
  }
  return page;
}

}  // namespace

// Three pages are taken when the object is made. The light map's page is taken in Run only after
// the height image's is given back, so no more than three are held at once.
struct LightScene::State {
  Page shift_x = ObtainPage();
  Page shift_y = ObtainPage();
  Page bump = ObtainPage();  // the height image, until the light map takes its place
  Page light;
  // Starting the counter at 1 makes the first phase 29 steps instead of 30: red's offset climbs
  // from 1 to 30, and the next phase brings it down to 0.
  light::LightPalette palette{
      .divisor_choice = {}, .offset = {1, 1, 1}, .phase = 1, .phase_counter = 1};
  light::SwingAxis swing_x{.amplitude = 0, .hold = 0, .up = true};
  light::SwingAxis swing_y{.amplitude = 0, .hold = 0, .up = true};
};

LightScene::LightScene() : state_(std::make_unique<State>()) {
  Randomize();
  for (int& choice : state_->palette.divisor_choice) choice = static_cast<int>(Random(2));
}

LightScene::~LightScene() = default;

void LightScene::Run() {
  State& s = *state_;
  screen::LoadPicture("image.vsp", s.bump.get());
  // A high count keeps the direction, not the width: with up set, WanderAmplitude raises the
  // height amplitude from 50 to 100 in 50 frames, where it stays until new draws begin.
  s.swing_y.hold = kStartHoldY;
  light::StepLightPalette(s.palette);
  // BuildShiftPages leaves the border alone, so these fills are what give the border pixels zero
  // displacement.
  screen::FillPage(s.shift_x.get(), 0);
  screen::FillPage(s.shift_y.get(), 0);
  light::BuildShiftPages(s.bump.get(), s.shift_x.get(), s.shift_y.get());

  screen::SetTextMode();
  // The slopes are in the shift pages by now, so the heights can go. It also means Run cannot be
  // repeated, as bump stays null.
  s.bump.reset();
  s.light = ObtainPage();
  screen::LoadPicture("lamp.vsp", s.light.get());
  screen::SetMode13h();

  int lx = 1, ly = 0, t = 0;
  s.swing_x.amplitude = kStartAmplitudeX;
  s.swing_y.amplitude = kStartAmplitudeY;
  for (int frame = 0; frame < kFrames; ++frame) {
    light::RenderLightFrame(lx, ly, s.shift_x.get(), s.shift_y.get(), s.light.get(),
                            screen::VideoPage);
    screen::EndDirectFrame();
    light::StepLightPalette(s.palette);
    light::WanderAmplitude(s.swing_y);
    light::WanderAmplitude(s.swing_x);
    std::tie(lx, ly) = light::SwingOffset(s.swing_x.amplitude, s.swing_y.amplitude, t);
    // 80 frames are one full period of the slower sine, so the wrap is seamless and 400 frames
    // make five swings.
    if (++t == kSwingPeriod) t = 0;
  }

  // The quarter brings 255 down to 63, the top DAC level. Entry 0 is left as it is.
  for (int i = 1; i <= 255; ++i)
    screen::SetPaletteColour(static_cast<std::uint8_t>(i), 0, 0, i / 4);
  screen::LoadPicture("clog.bmp", screen::VideoPage);
  machine::WaitMilliseconds(kClosingPictureMs);
}

void LightScene::Release() { state_.reset(); }

}  // namespace demo
