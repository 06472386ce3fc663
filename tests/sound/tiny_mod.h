// A small ProTracker module: one pattern whose first row starts a looped
// square-wave sample on channel 1, so the song sounds all the way through.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sound_test {

inline constexpr int kTinySampleBytes = 64;

inline std::vector<std::uint8_t> TinyMod(std::string_view signature = "M.K.", int channels = 4) {
  std::vector<std::uint8_t> mod(1084, 0);
  auto put16 = [&](std::size_t at, int value) {
    mod[at] = static_cast<std::uint8_t>(value >> 8);  // big-endian words
    mod[at + 1] = static_cast<std::uint8_t>(value);
  };
  std::copy_n("tiny", 4, mod.begin());
  const std::size_t sample = 20;  // instrument 1
  std::copy_n("square", 6, mod.begin() + sample);
  put16(sample + 22, kTinySampleBytes / 2);  // length in words
  mod[sample + 25] = 64;                     // volume
  put16(sample + 26, 0);                     // loop start
  put16(sample + 28, kTinySampleBytes / 2);  // loop length
  mod[950] = 1;                              // song length
  mod[951] = 127;
  std::copy_n(signature.begin(), 4, mod.begin() + 1080);

  std::vector<std::uint8_t> pattern(64 * 4 * channels, 0);
  const int period = 428;  // C-2
  pattern[0] = static_cast<std::uint8_t>(period >> 8);
  pattern[1] = static_cast<std::uint8_t>(period & 0xFF);
  pattern[2] = 1 << 4;  // instrument 1
  mod.insert(mod.end(), pattern.begin(), pattern.end());
  for (int i = 0; i < kTinySampleBytes; ++i)
    mod.push_back(static_cast<std::uint8_t>(i < kTinySampleBytes / 2 ? 100 : -100));
  return mod;
}

// Playing time of TinyMod: 64 rows of 6 ticks at 125 BPM.
inline constexpr double kTinySongSeconds = 64 * 6 * 0.02;

}  // namespace sound_test
