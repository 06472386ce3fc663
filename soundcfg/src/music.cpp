#include "soundcfg/music.h"

#include "soundcfg/config_file.h"

namespace soundcfg {

sound::Module* StartMusic(const std::string& configFile, const std::string& moduleName) {
  sound::SoundSetDefaults();
  LoadSoundConfig(configFile);
  sound::SoundInit();
  sound::Module* module = sound::LoadModule(moduleName, &sound::modPlayer, nullptr);
  sound::PlayModule(module, 0);
  return module;
}

void EndMusic(sound::Module* module) {
  sound::StopModule(module);
  sound::FreeModule(module);
  sound::SoundClose();
}

}  // namespace soundcfg
