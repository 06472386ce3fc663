// BUMPSHOW's driver: argument and configuration checks, the sound kit, the
// fixed order of the effects, shut-down.
#include "demo/show.h"

#include <cstdint>
#include <optional>

#include "demo/effects.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "screen/screen.h"
#include "sound/sound.h"
#include "soundcfg/music.h"

namespace demo {
namespace {

constexpr char kConfigFile[] = "MIDAS.CFG";

// A quit from the host leaves the screen as the normal end does, in cleared
// text mode.
class QuitScreen {
 public:
  ~QuitScreen() {
    if (machine::QuitRequested()) screen::SetTextMode();
  }
};

void RunPart(const Part& part, LightScene& light) {
  if (part.set_up != nullptr) part.set_up();
  part.run(light);
}

}  // namespace

int Bumpshow(const std::vector<std::string>& arguments, const Part* part, PartRun run,
             Rounds rounds) {
  QuitScreen quit_screen;
  std::optional<LightScene> light;
  light.emplace();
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

  for (;;) {
    for (const Part& p : PartsOfRun(part, run)) RunPart(p, *light);
    if (rounds == Rounds::kOnce) break;
    // The machine as the program's start leaves it.
    light.emplace();
    screen::SetMode13h();
    music.Restart();
  }

  music.End();
  screen::SetTextMode();
  return 0;
}

}  // namespace demo
