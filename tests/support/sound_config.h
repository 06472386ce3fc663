// "MIDAS.CFG" files: seven little-endian words (device, card type, port,
// IRQ, DMA, mixing rate, output mode).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace test_support {

inline std::vector<std::uint8_t> ConfigBytes(std::initializer_list<int> words) {
  std::vector<std::uint8_t> bytes;
  for (int word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
  }
  return bytes;
}

// Output modes: bits 1 mono, 2 stereo, 4 8-bit, 8 16-bit.
inline constexpr int kMono8Bit = 1 | 4;
inline constexpr int kStereo16Bit = 2 | 8;

// A Sound Blaster 16 at 220h, IRQ 5, DMA 1 (the machine's own settings).
inline std::vector<std::uint8_t> SoundBlaster16Config(int rate = 44100,
                                                      int output_mode = kStereo16Bit) {
  return ConfigBytes({3, 5, 0x220, 5, 1, rate, output_mode});
}

// No Sound, card type 1, every other setting the device's own, 44100 Hz.
inline std::vector<std::uint8_t> NoSoundConfig() {
  return ConfigBytes({4, 1, -1, -1, -1, 44100, 0});
}

}  // namespace test_support
