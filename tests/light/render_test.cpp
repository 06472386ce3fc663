/*
 * Compares the frame renderer with a plain reference that works out one pixel at a time. Both take
 * the same light offset, shift pages and light map, and their output must agree byte for byte. A
 * simple case with no shifts checks the direction of the offset separately, without relying on the
 * reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "light_scene.h"

namespace {

using demo::light::RenderLightFrame;

constexpr int kW = 320;
constexpr int kH = 200;

std::vector<std::uint8_t> LightMap() {
  std::vector<std::uint8_t> light(64000);
  // Neighbours differ by 3 across and 7 down, modulo 256, so a source pixel off by one in either
  // direction changes the result.
  for (int i = 0; i < 64000; ++i) light[i] = static_cast<std::uint8_t>((i % kW) * 3 + (i / kW) * 7);
  return light;
}

// The frame pixel by pixel, as the light scene defines it.
std::vector<std::uint8_t> Expected(int lx, int ly, const std::vector<std::uint8_t>& sx,
                                   const std::vector<std::uint8_t>& sy,
                                   const std::vector<std::uint8_t>& light) {
  std::vector<std::uint8_t> out(64000);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int i = y * kW + x;
      // The shift byte is read as signed, so 0xFF means one pixel left. Each coordinate is clamped
      // on its own: x = 300 with lx = 70 and no shift gives 370, which becomes column 319.
      const int cx = std::clamp(x + lx + static_cast<std::int8_t>(sx[i]), 0, kW - 1);
      const int cy = std::clamp(y + ly + static_cast<std::int8_t>(sy[i]), 0, kH - 1);
      out[i] = light[cy * kW + cx];
    }
  }
  return out;
}

TEST(RenderLightFrame, FlatReliefShowsTheLightMapMovedWithEdgesRepeated) {
  const std::vector<std::uint8_t> zero(64000, 0), light = LightMap();
  std::vector<std::uint8_t> out(64000);
  RenderLightFrame(1, 0, zero.data(), zero.data(), light.data(), out.data());
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(out[y * kW + x], light[y * kW + std::min(x + 1, kW - 1)]) << x << "," << y;
    }
  }
}

TEST(RenderLightFrame, MatchesThePerPixelDefinition) {
  // Shift pages from smooth gentle slopes to full-range noise, under offsets
  // that keep the reach on the page and ones that push it past every edge.
  std::mt19937 rng(7);
  const std::vector<std::uint8_t> light = LightMap();
  for (const int spread : {0, 3, 40, 128}) {
    std::vector<std::uint8_t> sx(64000), sy(64000);
    // The top is 127 for the widest spread, because 128 does not fit a signed byte and would turn
    // into -128.
    std::uniform_int_distribution<int> d(-spread, spread == 128 ? 127 : spread);
    for (int i = 0; i < 64000; ++i) {
      sx[i] = static_cast<std::uint8_t>(d(rng));
      sy[i] = static_cast<std::uint8_t>(d(rng));
    }
    // With no shifts, (-400, 0) puts every source x left of the page and (0, 300) every source y
    // below it, so whole frames come from one repeated column or row.
    for (const auto& [lx, ly] : {std::pair{1, 0},
                                 {0, 0},
                                 {70, 35},
                                 {-70, -50},
                                 {100, 100},
                                 {-100, 100},
                                 {-400, 0},
                                 {0, 300},
                                 {319, -199}}) {
      std::vector<std::uint8_t> out(64000, 0xEE);
      RenderLightFrame(lx, ly, sx.data(), sy.data(), light.data(), out.data());
      ASSERT_EQ(out, Expected(lx, ly, sx, sy, light)) << spread << ": " << lx << "," << ly;
    }
  }
}

}  // namespace
