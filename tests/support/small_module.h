// A small ProTracker module: one pattern whose first row starts a looped
// square-wave sample on channel 1, so the song sounds all the way through.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace test_support {

inline constexpr int kSmallModuleSampleBytes = 64;
// Playing time: 64 rows of 6 ticks at 125 BPM.
inline constexpr double kSmallModuleSeconds = 64 * 6 * 0.02;

// The module's bytes, with its four-letter signature and patterns of the
// given number of channels.
std::vector<std::uint8_t> SmallModule(std::string_view signature = "M.K.", int channels = 4);

}  // namespace test_support
