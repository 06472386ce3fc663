// make_config FILE: the default MIDAS.CFG, which detects the card at start.
#include <cstdio>
#include <memory>

#include "platform/frontend.h"
#include "platform/run.h"
#include "sound/sound.h"
#include "soundcfg/config_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_config FILE\n", stderr);
    return 2;
  }
  return machine::RunProgram(std::make_unique<machine::VirtualFrontend>(), [&] {
    sound::SoundSetDefaults();
    soundcfg::SaveSoundConfig(argv[1]);
    return 0;
  });
}
