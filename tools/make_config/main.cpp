// make_config FILE: the default MIDAS.CFG, which detects the card at start.
#include <memory>

#include "platform/frontend.h"
#include "platform/messages.h"
#include "platform/run.h"
#include "sound/sound.h"
#include "soundcfg/config_file.h"

int main(int argc, char** argv) {
  machine::SetProgramName("make_config");
  if (argc != 2) {
    machine::MoreText("usage: make_config FILE\n");
    return 2;
  }
  return machine::RunProgram(std::make_unique<machine::VirtualFrontend>(), [&] {
    sound::SoundSetDefaults();
    soundcfg::SaveSoundConfig(argv[1]);
    return 0;
  });
}
