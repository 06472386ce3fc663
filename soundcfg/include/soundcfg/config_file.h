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
// Writes the seven fields as the whole file, where the machine's file
// services put that name, and returns the host path written. The old file
// is replaced only once the new one is complete: on a failure ("Disk full",
// else "Unable to write file") it stays as it was.
std::string SaveSoundConfig(const std::string& fileName);

}  // namespace soundcfg
