// One frame of the light: the light map seen through the displacements.
#include <algorithm>

#include "light_scene.h"
#include "screen/screen.h"

namespace demo::light {

void RenderLightFrame(int lx, int ly, const std::uint8_t* shift_x, const std::uint8_t* shift_y,
                      const std::uint8_t* light, std::uint8_t* destination) {
  constexpr int kW = screen::kWidth;
  constexpr int kH = screen::kHeight;
  // Each row in two passes: the clamped source offsets, which vectorise, then
  // the lookups.
  int source[kW];
  for (int y = 0; y < kH; ++y) {
    const auto* dx = reinterpret_cast<const std::int8_t*>(shift_x + y * kW);
    const auto* dy = reinterpret_cast<const std::int8_t*>(shift_y + y * kW);
    for (int x = 0; x < kW; ++x) {
      const int sx = std::clamp(x + lx + dx[x], 0, kW - 1);
      const int sy = std::clamp(y + ly + dy[x], 0, kH - 1);
      source[x] = sy * kW + sx;
    }
    std::uint8_t* out = destination + y * kW;
    for (int x = 0; x < kW; ++x) out[x] = light[source[x]];
  }
}

}  // namespace demo::light
