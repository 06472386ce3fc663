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

// Gives back the pages an effect or the light scene still holds (a second
// release of the light scene's does nothing) when the program ends early (an error report or a quit
// from the host); a quit leaves the screen as the normal end does, in cleared text mode.
class PageGuard {
 public:
  ~PageGuard() {
    ReleaseLightScene();
    screen::FreeWorkPage();
    if (machine::QuitRequested()) screen::SetTextMode();
  }
};

void RunPart(const Part& part) {
  if (part.set_up != nullptr) part.set_up();
  part.run();
}

}  // namespace

int Bumpshow(const std::vector<std::string>& arguments, const Part* only) {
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

  if (only != nullptr) {
    RunPart(*only);
  } else {
    for (const Part& part : Parts()) RunPart(part);
  }

  music.End();
  screen::SetTextMode();
  return 0;
}

}  // namespace demo
