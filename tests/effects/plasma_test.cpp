/*
 * Checks the plasma effect from its arithmetic up to a complete run: the scale that changes with
 * each frame, the sine lookups with 16-bit arguments, then the page and palette seen on the
 * headless machine. The run's first frame is compared with one rebuilt here from the same lookups,
 * so that comparison relies on the lookup test holding.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "demo/effects.h"
#include "screen/page_filter.h"
#include "sine_plasma.h"
#include "support/dac.h"
#include "support/probe_frontend.h"

namespace {

using namespace demo::plasma;

TEST(SinePlasma, ScaleSwingsThroughNegativeAndNeverHitsZero) {
  std::int16_t s = 50, highest = s, lowest = s;
  for (std::int16_t t = 1; t <= kLastFrame; ++t) {
    s = static_cast<std::int16_t>(s + ScaleStep(t));
    if (t == 1) {
      EXPECT_EQ(s, 53);
    }
    ASSERT_NE(s, 0) << t;
    // The running sum is negative exactly from t = 141 to 235, so it has to step over zero at both
    // sign changes.
    ASSERT_EQ(s < 0, t >= 141 && t <= 235) << t;
    highest = std::max(highest, s);
    lowest = std::min(lowest, s);
  }
  EXPECT_EQ(highest, 171);
  EXPECT_EQ(lowest, -77);
  EXPECT_EQ(s, 168);
}

TEST(SinePlasma, LookupsWrapIn16BitsToTheTruePhase) {
  static SineTable table;
  BuildSineTable(table);
  struct Case {
    unsigned factor;
    std::int16_t t, s;
    int v;
  };
  // Arguments past 32767, below zero and past 65535.
  const Case cases[] = {{400, 300, 171, 191}, {550, 300, 171, 311}, {400, 180, -77, 191},
                        {550, 1, -77, 311},   {400, 1, -77, 191},   {550, 119, 1, 9}};
  for (const Case& c : cases) {
    const std::int64_t exact = std::int64_t{c.factor} * c.t + std::int64_t{c.s} * c.v;
    // The second remainder brings a negative one into 0..4095. Wrapping to 16 bits keeps the phase
    // because 65536 is a multiple of 4096: 400 * 1 - 77 * 191 = -14307 wraps to 51229, and both
    // give phase 2077.
    const std::int64_t phase = ((exact % 4096) + 4096) % 4096;
    const std::uint16_t a = WaveArgument(c.factor, c.t, c.s, c.v);
    EXPECT_NEAR(Wave(table, a), std::sin(2 * std::numbers::pi * static_cast<double>(phase) / 4096),
                1e-12)
        << exact;
    EXPECT_NEAR(ShiftedWave(table, a),
                std::sin(2 * std::numbers::pi * static_cast<double>(phase + 512) / 4096), 1e-12)
        << exact;
  }
}

TEST(SinePlasma, RunShowsTheSmoothedGridWithItsPalette) {
  // Frame 1 (t = 1, s = 53): the grid on a black page, smoothed three times.
  static SineTable table;
  BuildSineTable(table);
  std::vector<std::uint8_t> expected(screen::kPageBytes, 0);
  for (int y = 9; y <= 191; y += 2) {
    for (int x = 9; x <= 311; x += 2) {
      // The product stays within -127..127, so adding 127 gives 0..254 and the cast only drops the
      // fraction.
      const double product = 127 * Wave(table, WaveArgument(400, 1, 53, y)) *
                             ShiftedWave(table, WaveArgument(550, 1, 53, x));
      expected[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(product + 127);
    }
  }
  for (int pass = 0; pass < 3; ++pass) screen::BlurFadePage(expected.data(), expected.data(), 0);

  test_support::ProbeFrontend& log = test_support::InstallProbe();
  // The page has to be compared while frame 1 is showing, since later frames overwrite it.
  log.on_frame = [&](int frame) {
    if (frame == 1) {
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), screen::VideoPage));
    }
  };
  demo::RunSinePlasma();

  EXPECT_EQ(log.Frames(), 301);
  EXPECT_EQ(log.refreshes.size(), 301u);
  EXPECT_EQ(screen::WorkPage, nullptr);
  for (int x = 0; x < 320; ++x) ASSERT_EQ(screen::VideoPage[x], 0) << x;

  const test_support::DacEntry bands[] = {{1, {1, 0, 0}},    {42, {42, 0, 0}}, {84, {0, 0, 0}},
                                          {127, {0, 41, 0}}, {168, {0, 0, 0}}, {211, {0, 0, 41}},
                                          {252, {0, 0, 0}},  {253, {0, 0, 0}}, {255, {0, 0, 0}}};

  test_support::ExpectDac(bands);
}

}  // namespace
