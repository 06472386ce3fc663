// A small four-channel ProTracker module: one looped square-wave sample
// playing a short phrase.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace test_files {

inline std::vector<std::uint8_t> TinyModule() {
  constexpr int kSampleBytes = 64;
  std::vector<std::uint8_t> mod(1084 + 1024 + kSampleBytes, 0);
  std::memcpy(mod.data(), "tiny", 4);
  std::uint8_t* sample = mod.data() + 20;  // first of 31 sample headers
  std::memcpy(sample, "square", 6);
  sample[22] = 0;
  sample[23] = kSampleBytes / 2;  // length in words, big-endian
  sample[25] = 64;                // volume
  sample[29] = kSampleBytes / 2;  // loop the whole sample
  mod[950] = 1;                   // song length
  mod[951] = 127;
  mod[952] = 0;  // order 0: pattern 0
  std::memcpy(mod.data() + 1080, "M.K.", 4);
  const int periods[] = {428, 381, 339, 320};
  for (int row = 0; row < 64; row += 4) {
    std::uint8_t* cell = mod.data() + 1084 + row * 16;  // channel 1
    const int period = periods[(row / 4) % 4];
    cell[0] = static_cast<std::uint8_t>(period >> 8);
    cell[1] = static_cast<std::uint8_t>(period);
    cell[2] = 0x10;  // sample 1
  }
  std::uint8_t* data = mod.data() + 1084 + 1024;
  for (int i = 0; i < kSampleBytes; ++i) data[i] = i < kSampleBytes / 2 ? 0x60 : 0xA0;
  return mod;
}

}  // namespace test_files
