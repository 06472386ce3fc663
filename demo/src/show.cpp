// BUMPSHOW's driver: argument and configuration checks, the sound kit, the
// fixed order of the effects, shut-down.
#include "demo/show.h"

#include <cstdint>

#include "demo/effects.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "screen/screen.h"
#include "sound/sound.h"
#include "soundcfg/music.h"

namespace demo {
namespace {

constexpr char kConfigFile[] = "MIDAS.CFG";

// Gives back the pages an effect or the light scene still holds when the
// program ends early (an error report or a quit from the host); a quit
// leaves the screen as the normal end does, in cleared text mode.
class PageGuard {
 public:
  ~PageGuard() {
    if (!light_released_) ReleaseLightScene();
    screen::FreeWorkPage();
    if (machine::QuitRequested()) screen::SetTextMode();
  }
  void LightReleased() { light_released_ = true; }

 private:
  bool light_released_ = false;
};

void RunLightPhase(PageGuard& pages) {
  RunLightScene();
  screen::SetTextMode();
  ReleaseLightScene();
  pages.LightReleased();
}

void RunSecondPhase() {
  RunBlurredDiscs();
  RunRotatingObject();
  RunOrbitingDiscs();
  RunColourSplats();
  RunSinePlasma();
  RunPointCloudZoom();
}

// One part alone, set up as the show runs it.
void RunPart(std::string_view name, PageGuard& pages) {
  using Effect = void (*)();
  static const std::pair<std::string_view, Effect> kSecondPhase[] = {
      {"discs", RunBlurredDiscs},  {"object", RunRotatingObject}, {"orbit", RunOrbitingDiscs},
      {"splats", RunColourSplats}, {"plasma", RunSinePlasma},     {"cloud", RunPointCloudZoom}};
  if (name == "spiral") RunParticleSpiral();
  if (name == "light") RunLightPhase(pages);
  for (const auto& [part, effect] : kSecondPhase) {
    if (name == part) {
      screen::SetMode13h();
      effect();
    }
  }
  if (name == "credits") RunCreditsScreen();
}

}  // namespace

const std::vector<std::string_view>& PartNames() {
  static const std::vector<std::string_view> names = {
      "spiral", "light", "discs", "object", "orbit", "splats", "plasma", "cloud", "credits"};
  return names;
}

int Bumpshow(const std::vector<std::string>& arguments, std::string_view only) {
  PageGuard pages;
  PrepareLightScene();
  screen::SetMode13h();

  if (arguments.size() != 1) {
    screen::SetTextMode();
    machine::ConsoleWriteLine("Usage:  BUMPSHOW   <filename>");
    return 2;
  }

  std::int16_t found = 0;
  if (sound::ErrorCode code = sound::FileExists(kConfigFile, found); code != sound::kOk) {
    sound::SoundError(code);
  }
  if (found != 1) {
    screen::SetTextMode();
    machine::ConsoleWriteLine("Configuration file not found - run SNDCONF.EXE");
    return 1;
  }

  soundcfg::Music music(kConfigFile, arguments[0]);

  if (!only.empty()) {
    RunPart(only, pages);
  } else {
    RunParticleSpiral();
    RunLightPhase(pages);
    screen::SetMode13h();
    RunSecondPhase();
    RunCreditsScreen();
  }

  music.End();
  screen::SetTextMode();
  return 0;
}

}  // namespace demo
