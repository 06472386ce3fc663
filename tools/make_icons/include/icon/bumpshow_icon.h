// The show's icon, made at build time from a frame of the light scene.
#pragma once

#include <cstdint>

namespace icon {

inline constexpr int kSize = 64;
// kSize x kSize pixels, rows top to bottom, red, green, blue, alpha.
extern const std::uint8_t kRgba[kSize * kSize * 4];

}  // namespace icon
