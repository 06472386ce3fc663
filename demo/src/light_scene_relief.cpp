// Displacement pages from the slopes of the height image.
#include <array>
#include <cmath>

#include "light_scene.h"
#include "screen/screen.h"

namespace demo::light {
namespace {

// Left - Right spans -255..255; Top - Bottom spans -340..340.
constexpr int kMaxSlope = 340;

// Built on the first call and kept, so the rounding is done once a slope value and not once a
// pixel.
const std::array<std::uint8_t, 2 * kMaxSlope + 1>& SlopeTable() {
  static const auto table = [] {
    std::array<std::uint8_t, 2 * kMaxSlope + 1> t{};
    for (int v = -kMaxSlope; v <= kMaxSlope; ++v) t[v + kMaxSlope] = ShiftFromSlope(v);
    return t;
  }();
  return table;
}

}  // namespace

std::uint8_t ShiftFromSlope(int v) {
  // Slopes outside -128..127 wrap: 200 reads as -56, and 1.4 times that rounds to -78, stored as
  // 178.
  const auto a = static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF));
  const auto b = static_cast<int>(std::nearbyint(1.4 * a));
  return static_cast<std::uint8_t>(b & 0xFF);
}

void BuildShiftPages(const std::uint8_t* bump, std::uint8_t* shift_x, std::uint8_t* shift_y) {
  constexpr int w = screen::kWidth;
  // Points at the entry for slope 0, so that negative slopes can index directly; the slope must
  // stay within 340 either way.
  const std::uint8_t* slope = SlopeTable().data() + kMaxSlope;
  // The outermost rows and columns are skipped because each pixel reads all eight neighbours.
  for (int y = 1; y < screen::kHeight - 1; ++y) {
    const std::uint8_t* above = bump + (y - 1) * w;
    const std::uint8_t* row = bump + y * w;
    const std::uint8_t* below = bump + (y + 1) * w;
    std::uint8_t* out_x = shift_x + y * w;
    std::uint8_t* out_y = shift_y + y * w;
    for (int x = 1; x < w - 1; ++x) {
      const int left = (above[x - 1] + row[x - 1] + below[x - 1] + above[x]) / 4;
      const int right = (above[x + 1] + row[x + 1] + below[x + 1] + below[x]) / 4;
      // Four heights are summed but divided by 3, so the result can reach 1020 / 3 = 340, which
      // sets the table's range.
      const int top = (above[x - 1] + above[x] + above[x + 1] + row[x + 1]) / 3;
      const int bottom = (below[x - 1] + below[x] + below[x + 1] + row[x - 1]) / 3;
      out_x[x] = slope[left - right];
      out_y[x] = slope[top - bottom];
    }
  }
}

}  // namespace demo::light
