// "MIDAS.CFG": the first seven fields of soundConfig as 16-bit little-endian
// words, 14 bytes. Both operations return only on success; a failure ends
// the program through SoundError.
#pragma once

#include <string>

namespace soundcfg {

// Reads the seven fields in order (29 when the file ends first). A device
// number or card type that names no device or card of the list is refused
// (22) before anything uses it.
void LoadSoundConfig(const std::string& fileName);
// Writes the seven fields over the start of an existing file, keeping its
// length, or into a new file (31 when it cannot be created).
void SaveSoundConfig(const std::string& fileName);

}  // namespace soundcfg
