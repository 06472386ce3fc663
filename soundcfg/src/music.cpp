/*
 * Keeps one module playing from construction until End or destruction, the settings being reset
 * and then loaded before SoundInit reads them.
 */
#include "soundcfg/music.h"

#include "soundcfg/config_file.h"

namespace soundcfg {

Music::Music(const std::string& configFile, const std::string& moduleName) {
  sound::SoundSetDefaults();
  LoadSoundConfig(configFile);
  sound::SoundInit();
  module_ = sound::LoadModule(moduleName, &sound::modPlayer, nullptr);
  sound::PlayModule(module_, 0);
}

Music::~Music() {
  if (module_) sound::FreeModule(module_);
}

void Music::Restart() {
  sound::StopModule(module_);
  sound::PlayModule(module_, 0);
}

void Music::End() {
  sound::StopModule(module_);
  sound::FreeModule(module_);
  // Keeps the destructor from freeing the module a second time.
  module_ = nullptr;
  sound::SoundClose();
}

}  // namespace soundcfg
