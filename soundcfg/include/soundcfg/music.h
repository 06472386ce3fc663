// The start and end of the background music, as both programs run them.
#pragma once

#include <string>

#include "sound/sound.h"

namespace soundcfg {

// Defaults, the configuration read back from the file, the kit started, the
// module loaded and playing. Failures end the program through SoundError.
sound::Module* StartMusic(const std::string& configFile, const std::string& moduleName);
// Stops and releases the module and shuts the kit down.
void EndMusic(sound::Module* module);

}  // namespace soundcfg
