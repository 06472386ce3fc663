/*
 * Checks how the light scene's palette ramp changes over time and how its swinging offset is
 * computed. The palette tests reset the machine, step a palette state and then read either the DAC
 * or the state's own fields. The amplitude tests update an axis in place, frame by frame, and
 * predict each result from the frame number or from the values held just before the call.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "demo/random.h"
#include "light_scene.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "support/dac.h"

namespace {

using namespace demo::light;
using test_support::DacAt;
using test_support::DacEntry;
using test_support::ExpectDac;

class LightPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { machine::ResetMachine(); }
  LightPalette start_{{0, 0, 0}, {1, 1, 1}, 1, 1};
};

TEST_F(LightPaletteTest, FirstStepRamp) {
  // Entry 0 is read before the step because the ramp has to leave it as it was.
  const test_support::DacRgb entry0 = DacAt(0);
  StepLightPalette(start_);
  const DacEntry ramp[] = {{0, entry0}, {48, {1, 1, 1}}, {255, {63, 63, 63}}};
  ExpectDac(ramp);
  for (int i = 1; i <= 47; ++i) EXPECT_EQ(DacAt(i), (test_support::DacRgb{0, 0, 0})) << i;

  // Only the first red number differs from the start state, so the drop from 63 to 48 at entry 255
  // must come from it.
  LightPalette flatter_red{{1, 0, 0}, {1, 1, 1}, 1, 1};
  StepLightPalette(flatter_red);
  const DacEntry red[] = {{255, {48, 63, 63}}};
  ExpectDac(red);
}

TEST_F(LightPaletteTest, PhasesMoveEachOffsetUpThenDown) {
  LightPalette p = start_;
  int low[3] = {1, 1, 1}, high[3] = {1, 1, 1};
  for (int step = 1; step <= 401; ++step) {
    StepLightPalette(p);
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min<int>(low[c], p.offset[c]);
      high[c] = std::max<int>(high[c], p.offset[c]);
    }
    if (step == 29) {  // phase 1 is one step short
      EXPECT_EQ(p.phase, 2);
      EXPECT_EQ(p.offset[0], 30);
    }
    if (step == 59) {
      EXPECT_EQ(p.phase, 3);
      EXPECT_EQ(p.offset[0], 0);
    }
    // Phase 1 takes 29 steps from offset 1 to 30, phase 2 takes 30 back to 0 (step 59), and four
    // more phases of 30 end at step 179.
    if (step == 179) {  // after phase 6, back to phase 1
      EXPECT_EQ(p.phase, 1);
      EXPECT_EQ(p.offset[1], 1);
      EXPECT_EQ(p.offset[2], 1);
    }
  }
  EXPECT_EQ(low[0], 0);
  EXPECT_EQ(high[0], 30);
  for (int c : {1, 2}) {
    EXPECT_EQ(low[c], 1);
    EXPECT_EQ(high[c], 31);
  }
}

TEST(SwingOffset, FigureOfEight) {
  struct Case {
    int t, lx, ly;
  };
  // The points fit lx = 70 sin(pi t / 20) and ly = 50 sin(pi t / 40). At t = 10 that gives 70 and
  // 35.4, cut to 35.
  for (const Case c :
       {Case{0, 0, 0}, Case{10, 70, 35}, Case{20, 0, 50}, Case{30, -70, 35}, Case{60, 0, -50}}) {
    EXPECT_EQ(SwingOffset(70, 50, c.t), std::pair(c.lx, c.ly)) << c.t;
  }
}

TEST(WanderAmplitude, LongHoldClimbsToTheCeiling) {
  SwingAxis axis{50, 255, true};
  // After 252 frames the hold is 3. One more call would draw at random, since only a hold of 4 or
  // more counts down.
  for (int frame = 1; frame <= 252; ++frame) {
    WanderAmplitude(axis);
    ASSERT_EQ(axis.amplitude, std::min(50 + frame, 100)) << frame;
    ASSERT_EQ(axis.hold, 255 - frame);
  }
}

TEST(WanderAmplitude, DrawsSetTheDirectionAndItsHold) {
  demo::SetRandomSeed(12345);
  SwingAxis axis{70, 0, true};
  bool rose = false, fell = false;
  for (int frame = 0; frame < 5000; ++frame) {
    const SwingAxis before = axis;
    WanderAmplitude(axis);
    ASSERT_GE(axis.amplitude, 10);
    ASSERT_LE(axis.amplitude, 100);
    const int up = std::min(before.amplitude + 1, 100), down = std::max(before.amplitude - 1, 10);
    // A hold of 0 afterwards identifies a draw of 0, because the other two draws set at least 5.
    if (before.hold >= 4 || axis.hold == 0) {  // counting down, or a draw of 0: keep going
      ASSERT_EQ(axis.hold, before.hold >= 4 ? before.hold - 1 : 0);
      ASSERT_EQ(axis.up, before.up);
      ASSERT_EQ(axis.amplitude, before.up ? up : down);
    } else if (axis.up) {  // a draw of 2
      ASSERT_GE(axis.hold, 5);
      ASSERT_LE(axis.hold, 14);
      ASSERT_EQ(axis.amplitude, up);
    } else {  // a draw of 1; when it was going up, it rises and falls in the same frame
      ASSERT_GE(axis.hold, 5);
      ASSERT_LE(axis.hold, 34);
      // Going up from 70 gives 71, then 70 again; from 100 the ceiling absorbs the rise, so the
      // result is 99.
      ASSERT_EQ(axis.amplitude, before.up ? std::max(up - 1, 10) : down);
    }
    rose |= axis.amplitude > before.amplitude;
    fell |= axis.amplitude < before.amplitude;
  }
  EXPECT_TRUE(rose);
  EXPECT_TRUE(fell);
}

}  // namespace
