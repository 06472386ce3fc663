/*
 * Checks the rotating object stage by stage and then as a whole. A vertex goes through polar form,
 * back to cartesian, then projection and shading; sorting orders the triangles by depth, and the
 * filler draws them as horizontal runs. The stage tests call these steps directly with small
 * inputs, while the last two look at pages after many frames.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "demo/effects.h"
#include "rotating_object.h"
#include "support/dac.h"
#include "support/probe_frontend.h"

namespace {

namespace obj = demo::object;

TEST(RotatingObject, YellowRamp) {
  machine::ResetMachine();
  screen::SetMode13h();
  // Colour 1 starts out grey, so reading it back as black proves that the ramp writes its dark
  // entries too. Levels are the index divided by 4, rounded down: 251 gives 62 and 252 gives 63.
  screen::SetPaletteColour(1, 9, 9, 9);
  obj::SetYellowRamp();
  const test_support::DacEntry yellow[] = {
      {0, {0, 0, 0}},     {1, {0, 0, 0}},     {2, {0, 0, 0}},     {3, {0, 0, 0}},    {4, {1, 1, 0}},
      {100, {25, 25, 0}}, {251, {62, 62, 0}}, {252, {63, 63, 0}}, {255, {63, 63, 0}}};
  test_support::ExpectDac(yellow);
}

TEST(RotatingObject, FirstTriangleAtFrameZero) {
  obj::Object object = obj::StartObject();
  // Each step reads what the one before it stored in the object, so the order matters. No rotation
  // is applied between the two conversions, which makes the expected values those of the starting
  // pose.
  obj::ToPolar(object);
  obj::ToCartesian(object);
  obj::ProjectVertices(object);
  obj::ShadeTriangles(object);
  const std::array<std::array<int, 2>, 3> want = {{{29, 101}, {69, 57}, {77, 60}}};
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(object[0][v].screenX, want[v][0]) << v;
    EXPECT_EQ(object[0][v].screenY, want[v][1]) << v;
  }
  EXPECT_EQ(object[0][0].shade, 145);
  // The vertex on the axis keeps the nudged x.
  EXPECT_DOUBLE_EQ(object[18][2].radius, 0.01);
}

TEST(RotatingObject, SortPutsTheFarthestFirstAndTiesToTheHigherTriangle) {
  obj::Object object = obj::StartObject();
  for (int t = 0; t < obj::kTriangles; ++t) {
    // All three vertices share one z, so the order does not depend on how a triangle's depth is
    // taken from them. The shade is the index plus 1 and comes back as the item's colour, which
    // identifies the triangle after sorting.
    for (auto& v : object[t]) v.z = (t % 5) * 10.0;  // ties between equal depths
    object[t][0].shade = static_cast<std::uint8_t>(t + 1);
  }
  obj::DrawList list{};
  obj::SortTriangles(object, list);
  std::vector<int> order;
  for (const auto& item : list) order.push_back(item.colour);
  // Depth 40: triangles 25, 20, 15, 10, 5; then 30: 24, 19, ...
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 7),
            (std::vector<int>{25, 20, 15, 10, 5, 24, 19}));
  EXPECT_EQ(order.back(), 1);
}

TEST(RotatingObject, FillTriangleRuns) {
  struct Case {
    std::array<std::int16_t, 6> xy;
    std::vector<std::array<int, 3>> runs;  // row, first column, end column
  };
  const Case cases[] = {
      // Three vertices on one row: a run from vertex 1 to 2, one from 2 to 3.
      {{40, 5, 10, 5, 25, 5}, {{5, 10, 40}}},
      // Right triangle: rows 1..4 from column 2 up to the slanted side.
      {{2, 0, 6, 4, 2, 4}, {{1, 2, 3}, {2, 2, 4}, {3, 2, 5}, {4, 2, 6}}},
      // Starting above the page: drawing starts at row 0.
      {{2, -4, 10, 4, 2, 4}, {{0, 2, 6}, {1, 2, 7}, {2, 2, 8}, {3, 2, 9}, {4, 2, 10}}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> page(screen::kPageBytes, 0);
    const auto& p = c.xy;
    obj::FillTriangle(p[0], p[1], p[2], p[3], p[4], p[5], 7, page.data());
    // Comparing the whole page also catches pixels drawn outside the runs. The end column is not
    // drawn: the right triangle has zero width at row 0 and so no run there. In the clipped one
    // the slanted side has moved from column 2 to 6 by row 0, giving columns 2 to 5.
    std::vector<std::uint8_t> want(screen::kPageBytes, 0);
    for (const auto& r : c.runs)
      for (int x = r[1]; x < r[2]; ++x) want[r[0] * 320 + x] = 7;
    EXPECT_EQ(page, want) << p[0] << "," << p[1] << " " << p[2] << "," << p[3] << " " << p[4] << ","
                          << p[5];
  }
}

TEST(RotatingObject, TopAndBottomRowsLightTheirNeighbours) {
  machine::ResetMachine();
  obj::ObjectState state;
  obj::SetUpRotatingObject(state);
  for (int frame = 0; frame < 300; ++frame) ASSERT_TRUE(obj::RotatingObjectFrame(state));
  const int want[7] = {255, 184, 124, 76, 40, 15, 2};
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(screen::VideoPage[r * 320 + 160], want[r]) << "row " << r;
    EXPECT_EQ(screen::VideoPage[(199 - r) * 320 + 160], want[r]) << "row " << 199 - r;
  }
  // The frames were stepped directly, not through RunRotatingObject, so the work page is released
  // here.
  screen::FreeWorkPage();
}

TEST(RotatingObject, RunsAndHoldsOnTheHeadlessMachine) {
  auto& log = test_support::InstallProbe();
  // Zero means not dark yet; frames count from 1, so it cannot be mistaken for a real one.
  int dark_from = 0;
  log.on_frame = [&](int frame) {
    // Away from the object the yellow page sinks to 3 or less within 84 frames.
    if (dark_from == 0 && screen::VideoPage[20 * 320 + 300] <= 3) dark_from = frame;
  };
  demo::RunRotatingObject();
  EXPECT_EQ(log.Frames(), obj::kLastFrame + 1);
  EXPECT_EQ(dark_from, 84);
  // The last frame stays for the hold.
  ASSERT_FALSE(log.refreshes.empty());
  // Searching backwards finds the last refresh that ended a frame. Refreshes after it belong to
  // the hold, so the time from there to the final one must be at least 0.99 seconds.
  const auto last_frame = std::find_if(log.refreshes.rbegin(), log.refreshes.rend(),
                                       [](const auto& r) { return r.frame_end; });
  EXPECT_GE(log.refreshes.back().ns - last_frame->ns, 990'000'000);
  EXPECT_EQ(machine::VideoMode(), machine::kModeGraphics);
  EXPECT_EQ(screen::WorkPage, nullptr);
}

}  // namespace
