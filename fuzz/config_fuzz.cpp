// Hostile configuration files: the reader either takes the seven words as
// stored, or ends the program with exit code 1; nothing else.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "sound/sound.h"
#include "soundcfg/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The process id keeps fuzzers running side by side off each other's file; one process reuses
  // its single file, which "wb" empties for each input.
  static const std::string path = "/tmp/config-fuzz-" + std::to_string(getpid()) + ".cfg";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) __builtin_trap();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  // soundConfig outlives the call, so each input starts from the defaults rather than from what
  // the last one loaded.
  sound::SoundSetDefaults();
  bool loaded = true;
  try {
    soundcfg::LoadSoundConfig(path);
  } catch (const machine::ProgramExit& exit) {
    if (exit.code != 1) __builtin_trap();
    loaded = false;
  }
  // Seven 16-bit words take 14 bytes, so this check also keeps word() below from reading past
  // data.
  if (size < 14 && loaded) __builtin_trap();
  if (loaded) {
    auto word = [&](int i) {
      // Low byte first: bytes 0x20 0x02 make 0x0220.
      return static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
    };
    const auto& c = sound::soundConfig;
    const std::uint16_t stored[] = {static_cast<std::uint16_t>(c.deviceNumber),
                                    static_cast<std::uint16_t>(c.cardType),
                                    static_cast<std::uint16_t>(c.port),
                                    static_cast<std::uint16_t>(c.irq),
                                    static_cast<std::uint16_t>(c.dma),
                                    c.mixingRate,
                                    c.outputMode};
    for (int i = 0; i < 7; ++i)
      if (stored[i] != word(i)) __builtin_trap();
    // A file that loads must also hold a device and card that CheckDeviceChoice accepts.
    if (sound::CheckDeviceChoice(c.deviceNumber, c.cardType) != sound::kOk) __builtin_trap();
  }
  return 0;
}
