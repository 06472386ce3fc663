/*
 * Checks the orbiting discs twice: as bare motion, stepping each orbit frame by frame, and as a
 * whole run on the headless machine. Both tests share the table of frame 1 centres, so the
 * positions that the first confirms are the ones the second draws by hand to predict frame 2. The
 * run reports its frames to a callback, which has to be set before the effect starts.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "demo/effects.h"
#include "orbiting_discs.h"
#include "pixel_box.h"
#include "screen/page_filter.h"
#include "support/probe_frontend.h"

namespace {

using demo::orbit::DiscCentre;
using demo::orbit::Orbit;

// Three pairs around (160, 100): 15 and 80 columns to either side, 50 rows above and below.
constexpr std::array<DiscCentre, 6> kFirstCentres = {
    {{175, 100}, {145, 100}, {240, 100}, {80, 100}, {160, 50}, {160, 150}}};

std::array<Orbit, 6> StartOrbits() {
  machine::ResetMachine();
  demo::orbit::OrbitState state;
  demo::orbit::SetUpOrbitingDiscs(state);
  screen::FreeWorkPage();
  return state.orbits;
}

TEST(OrbitingDiscs, CentresStartOnTheirCirclesAndTurnBothWays) {
  std::array<Orbit, 6> orbits = StartOrbits();
  for (std::int32_t frame = 1; frame <= demo::orbit::kLastFrame; ++frame) {
    for (std::size_t k = 0; k < orbits.size(); ++k) {
      const double before = orbits[k].angle;
      const DiscCentre c = demo::orbit::NextDiscCentre(orbits[k], frame);
      if (frame == 1) {
        EXPECT_EQ(c.x, kFirstCentres[k].x) << k;
        EXPECT_EQ(c.y, kFirstCentres[k].y) << k;
      }
      ASSERT_TRUE(c.x >= 80 && c.x <= 240 && c.y >= 20 && c.y <= 180) << frame;
      // The step's sign flips as frame / 50 passes a multiple of pi.
      const bool forward = frame <= 157 || (frame >= 315 && frame <= 471);
      // The flips fall at 157.08, 314.16 and 471.24; the flag above covers no later one, so the
      // direction goes unchecked from frame 472.
      if (frame <= 471) {
        ASSERT_EQ(orbits[k].angle > before, forward) << frame;
      }
    }
  }
}

TEST(OrbitingDiscs, RunShowsTheDiscsOneFrameLateWithItsPalette) {
  // What frame 2 must show: the first discs after one smoothing pass.
  std::vector<std::uint8_t> expected(screen::kPageBytes, 0);
  screen::WorkPage = expected.data();
  for (const DiscCentre& c : kFirstCentres) screen::DrawDisc(c.x, c.y, 243);
  screen::BlurFadePage(expected.data(), expected.data(), 1);
  // Unhooks the local vector before the effect runs with a work page of its own.
  screen::WorkPage = nullptr;

  test_support::ProbeFrontend& log = test_support::InstallProbe();
  log.on_frame = [&](int frame) {
    if (frame == 1) {
      EXPECT_EQ(test_support::NonZeroBox(screen::VideoPage).count, 0);
    }
    if (frame == 2) {
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), screen::VideoPage));
    }
  };
  demo::RunOrbitingDiscs();

  EXPECT_EQ(log.Frames(), 1501);
  EXPECT_EQ(log.refreshes.size(), 1501u);
  EXPECT_EQ(machine::VideoMode(), machine::kModeGraphics);
  EXPECT_EQ(screen::WorkPage, nullptr);
  const auto& dac = machine::DacState().rgb;
  // The grey ramp restarts at 1 every 71 entries, so entry 243 is 30 past a restart.
  for (int i : {0, 71, 142, 213}) EXPECT_EQ(dac[i][0], 1) << i;
  EXPECT_EQ(dac[7][0], 62);
  EXPECT_EQ(dac[243][0], 9);
  for (int i = 0; i < 256; ++i) {
    ASSERT_TRUE(dac[i][0] == dac[i][1] && dac[i][1] == dac[i][2]) << i;
    ASSERT_TRUE(dac[i][0] >= 1 && dac[i][0] <= 62) << i;
  }
}

}  // namespace
