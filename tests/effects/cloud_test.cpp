/*
 * Checks the point cloud zoom from its parts up to the full run: the random sample points, the
 * projection and plotting of one point, the palette fade, and the timing of frames and waits.
 * Plotting tests compare or box pixels on a page, while timing tests read the refresh log that the
 * probe fills as the effect runs. The sampling test sets a seed first, which makes its points
 * repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "demo/effects.h"
#include "demo/random.h"
#include "pixel_box.h"
#include "point_cloud_zoom.h"
#include "support/dac.h"
#include "support/probe_frontend.h"

namespace {

using demo::cloud::Point;

TEST(PointCloudZoom, SamplesFillTheCrossedCylindersAndTheSlab) {
  demo::SetRandomSeed(12345);
  static demo::cloud::PointTable points;
  demo::cloud::GeneratePoints(points);
  std::array<double, 3> solid_reach{}, slab_reach{};
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Point& p = points[k];
    ASSERT_TRUE(p.x != 0 && p.y != 0 && p.z != 0) << k;
    // Both shapes lie in an upright cylinder about the y axis; 1000 is the squared radius. The
    // first kSolidPoints entries also lie in one about the z axis, and the rest form a slab about
    // 2 thick.
    ASSERT_LE(p.x * p.x + p.z * p.z, 1000) << k;
    const bool solid = k < demo::cloud::kSolidPoints;
    const double half = solid ? 50 : 30;
    ASSERT_TRUE(p.x > -half && p.x <= half && p.z > -half && p.z <= half) << k;
    if (solid) {
      ASSERT_LE(p.x * p.x + p.y * p.y, 1000) << k;
    } else {
      ASSERT_TRUE(p.y > -1 && p.y <= 1) << k;
    }
    auto& reach = solid ? solid_reach : slab_reach;
    reach = {std::max(reach[0], std::abs(p.x)), std::max(reach[1], std::abs(p.y)),
             std::max(reach[2], std::abs(p.z))};
  }
  // Each shape is filled out to near its bounds (radius about 31.6).
  for (double r : solid_reach) EXPECT_GT(r, 29);
  // The slab's x and z stop at 30 instead of 31.6 and its y at 1, hence the lower floors.
  EXPECT_GT(slab_reach[0], 28);
  EXPECT_GT(slab_reach[1], 0.9);
  EXPECT_GT(slab_reach[2], 28);
}

TEST(PointCloudZoom, PlotsInsideTheWindowAndHidesTheRest) {
  struct Case {
    Point point;
    int x, y;  // the projected centre; -1 when hidden, -2 when not drawn
  };
  // At z = 0 offsets shrink by 5 and ties go to the even number: 2.5 gives 0.5 and column 160, 7.5
  // gives 1.5 and column 162. Centres from 1 to 318 across and 6 to 195 down are plotted; one
  // pixel beyond is hidden. The points at z = -1500 and -4000 leave the page untouched.
  const Case cases[] = {
      {{0, 0, 0}, 160, 120},      {{2.5, 0, 0}, 160, 120}, {{7.5, -2.5, 0}, 162, 120},
      {{-795, 0, 0}, 1, 120},     {{790, 0, 0}, 318, 120}, {{0, -570, 0}, 160, 6},
      {{0, 375, 0}, 160, 195},    {{-800, 0, 0}, -1, -1},  {{795, 0, 0}, -1, -1},
      {{0, -575, 0}, -1, -1},     {{0, 380, 0}, -1, -1},   {{1e300, 0, -1499}, -1, -1},
      {{-3e12, 5e12, 0}, -1, -1}, {{0, 0, -1500}, -2, -2}, {{1, 1, -4000}, -2, -2},
  };
  for (const Case& c : cases) {
    // A page with nothing around it, so a write off the page is caught.
    std::vector<std::uint8_t> page(screen::kPageBytes, 7);
    demo::cloud::PlotPoint(c.point, page.data());
    std::vector<std::uint8_t> expected(screen::kPageBytes, 7);
    const auto set = [&](int x, int y, std::uint8_t v) {
      expected[static_cast<std::size_t>(y * 320 + x)] = v;
    };
    if (c.x == -1) {
      // A hidden point still writes: its cross goes to (0, 0) in colour 0, and the two arms off
      // the page are dropped.
      for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}}) set(x, y, 0);
    } else if (c.x >= 0) {
      for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        set(c.x + dx, c.y + dy, 255);
    }
    EXPECT_TRUE(page == expected) << c.point.x << "," << c.point.y << "," << c.point.z;
  }
}

TEST(PointCloudZoom, FadeTakesEveryEntryToWhiteOneRetraceAStep) {
  test_support::ProbeFrontend& log = test_support::InstallProbe();
  screen::SetMode13h();
  for (int j = 0; j < 256; ++j)
    screen::SetPaletteColour(static_cast<std::uint8_t>(j), j % 64, 63 - j % 64, j / 4);
  demo::cloud::FadePaletteToWhite();
  EXPECT_EQ(log.refreshes.size(), 100u);
  for (const auto& r : log.refreshes) EXPECT_EQ(r.cause, machine::WaitCause::kRetrace);
  for (const auto& rgb : machine::DacState().rgb)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(rgb[c], 63);
}

TEST(PointCloudZoom, FirstTwoPlotsAre13PixelsAcrossThenTheCloudShrinks) {
  machine::ResetMachine();
  static demo::cloud::CloudState state;
  demo::cloud::SetUpPointCloudZoom(state);
  std::array<test_support::PixelBox, 3> plots;
  for (test_support::PixelBox& plot : plots) {
    demo::cloud::PointCloudZoomFrame(state);
    // Freshly plotted pixels are the only ones in the point colour.
    std::vector<std::uint8_t> fresh(screen::WorkPage, screen::WorkPage + screen::kPageBytes);
    for (auto& v : fresh) v = v == 255;
    plot = test_support::NonZeroBox(fresh.data());
  }
  // The boxes hold copied figures, so the page can go before they are checked.
  screen::FreeWorkPage();
  // Projections in columns 154..166 and rows 114..126, centred at (160, 120),
  // each drawn as a cross one pixel wider on every side.
  for (const test_support::PixelBox& plot : {plots[0], plots[1]}) {
    EXPECT_EQ(plot.left, 153);
    EXPECT_EQ(plot.right, 167);
    EXPECT_EQ(plot.top, 113);
    EXPECT_EQ(plot.bottom, 127);
  }
  EXPECT_TRUE(plots[2].left > 155 && plots[2].right < 165 && plots[2].top > 115 &&
              plots[2].bottom < 125);
}

TEST(PointCloudZoom, RunHoldsAtFrameFiveThenZoomsAndFades) {
  test_support::ProbeFrontend& log = test_support::InstallProbe();
  bool point_colour_shown = false;
  log.on_frame = [&](int frame) {
    // Latches over the whole run: colour 255 belongs to the work page and must not be shown.
    point_colour_shown |= std::count(screen::VideoPage, screen::VideoPage + 64000, 255) > 0;
    const test_support::PixelBox box = test_support::NonZeroBox(screen::VideoPage);
    // The palette is checked here because the closing fade turns every entry white.
    if (frame == 1) {
      EXPECT_EQ(box.count, 0);
      const test_support::DacEntry first_palette[] = {
          {254, {63, 63, 63}}, {235, {63, 63, 0}}, {200, {63, 46, 0}},
          {104, {63, 0, 0}},   {80, {39, 0, 0}},   {40, {8, 0, 13}},
          {39, {0, 0, 13}},    {5, {0, 0, 0}},     {0, {0, 0, 0}}};
      test_support::ExpectDac(first_palette);
    }
  };
  demo::RunPointCloudZoom();

  EXPECT_FALSE(point_colour_shown);
  EXPECT_EQ(log.Frames(), 225);
  std::vector<std::int64_t> frame_ns;
  int waits = 0, retraces_after_last_frame = 0;
  for (const auto& r : log.refreshes) {
    if (r.frame_end) frame_ns.push_back(r.ns);
    if (r.cause == machine::WaitCause::kWait) {
      ++waits;
      // Five frames have ended at each timed refresh, so the whole hold falls between frames 5 and
      // 6.
      EXPECT_EQ(frame_ns.size(), 5u);
    }
    if (r.cause == machine::WaitCause::kRetrace && frame_ns.size() == 225) {
      ++retraces_after_last_frame;
    }
  }
  EXPECT_EQ(waits, 210);  // 3000 ms at 70 Hz
  ASSERT_EQ(frame_ns.size(), 225u);
  EXPECT_GE(frame_ns[5] - frame_ns[4], 3'000'000'000);
  // Two refreshes of slack, about 28.6 ms, allow for lining up with the display.
  EXPECT_LT(frame_ns[5] - frame_ns[4], 3'000'000'000 + 2 * 1'000'000'000 / 70);
  EXPECT_EQ(retraces_after_last_frame, 100);
  // Frames, hold and fade add up to 535, so no refresh is left unexplained.
  EXPECT_EQ(log.refreshes.size(), 225u + 210u + 100u);
  EXPECT_EQ(screen::WorkPage, nullptr);
  for (const auto& rgb : machine::DacState().rgb)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(rgb[c], 63);
}

}  // namespace
