// Bursts of twenty random discs that glow down through colour ramps.
#pragma once

#include <cstdint>

namespace demo::splats {

inline constexpr std::int32_t kBurstEvery = 25;
inline constexpr std::int32_t kLastFrame = 1001;

struct SplatsState {
  std::int32_t frame = 0;
};

// Seed, page, mode and palette as the effect starts.
void SetUpColourSplats(SplatsState& state);
// One frame: smooth, show, and on every 25th frame draw a burst. False after
// the last frame.
bool ColourSplatsFrame(SplatsState& state);

}  // namespace demo::splats
