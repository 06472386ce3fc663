// Bursts of twenty random discs that glow down through colour ramps.
#pragma once

#include <cstdint>

namespace demo::splats {

inline constexpr std::int32_t kBurstEvery = 25;
inline constexpr std::int32_t kLastFrame = 1001;

// Seed, page, mode and palette as the effect starts.
void SetUpColourSplats(std::int32_t& frame);
// One frame: smooth, show, and on every 25th frame draw a burst. False after
// the last frame.
bool ColourSplatsFrame(std::int32_t& frame);

}  // namespace demo::splats
