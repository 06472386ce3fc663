// The default module's tune: "Tavrin" in A minor at speed 6, 125 BPM.
#pragma once

#include <cstdint>
#include <vector>

#include "mod_file.h"

namespace modmaker {

Module DefaultSong();
// The module file's bytes; the same on every run.
std::vector<std::uint8_t> BuildDefaultModule();

}  // namespace modmaker
