// The background music, started and ended as both programs do it.
#pragma once

#include <string>

#include "sound/sound.h"

namespace soundcfg {

class Music {
 public:
  // Defaults, the configuration read back from the file, the kit started,
  // the module loaded and playing. Failures end the program through
  // SoundError.
  Music(const std::string& configFile, const std::string& moduleName);
  // A program that ends early (an error report, a quit) still gives the
  // module back; the kit's own exit action closes the device.
  ~Music();
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // The module again from its start.
  void Restart();
  // Stops and releases the module and shuts the kit down.
  void End();

 private:
  sound::Module* module_;
};

}  // namespace soundcfg
