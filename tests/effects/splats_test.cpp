/*
 * Predicts the first burst of discs and checks that it appears one frame after it is drawn. The
 * callback at frame 25 replays the effect's coming random draws into a buffer, and at frame 26
 * compares that buffer with the shown page.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "demo/effects.h"
#include "demo/random.h"
#include "pixel_box.h"
#include "screen/page_filter.h"
#include "support/dac.h"
#include "support/probe_frontend.h"

namespace {

TEST(ColourSplats, FirstBurstShowsOnFrame26) {
  test_support::ProbeFrontend& log = test_support::InstallProbe();
  int first_lit = 0;
  std::vector<std::uint8_t> expected(screen::kPageBytes, 0);
  log.on_frame = [&](int frame) {
    if (first_lit == 0 && test_support::NonZeroBox(screen::VideoPage).count > 0) first_lit = frame;
    if (frame == 25) {
      // The burst drawn after this frame's copy, from the generator as it
      // stands, after one smoothing pass.
      const std::uint32_t seed = demo::RandomSeed();
      // DrawDisc paints into the current work page, so the effect's own page is set aside and put
      // back afterwards.
      screen::ScreenPage work = screen::WorkPage;
      screen::WorkPage = expected.data();
      for (int k = 0; k < 20; ++k) {
        // The draws must come in the effect's order, x, y, then colour, or the sequences part.
        const auto x = static_cast<std::int16_t>(demo::Random(280) + 20);
        const auto y = static_cast<std::int16_t>(demo::Random(160) + 20);
        screen::DrawDisc(x, y, static_cast<std::uint8_t>(demo::Random(256)));
      }
      screen::BlurFadePage(expected.data(), expected.data(), 1);
      screen::WorkPage = work;
      // Rewinds the generator, so that the effect draws the same 20 discs next.
      demo::SetRandomSeed(seed);
    }
    if (frame == 26) {
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), screen::VideoPage));
    }
  };
  demo::RunColourSplats();

  EXPECT_EQ(first_lit, 26);
  EXPECT_EQ(log.Frames(), 1001);
  EXPECT_EQ(log.refreshes.size(), 1001u);
  EXPECT_EQ(screen::WorkPage, nullptr);

  const test_support::DacEntry ramps[] = {{0, {0, 0, 0}},   {41, {61, 0, 0}}, {42, {63, 0, 0}},
                                          {83, {2, 0, 0}},  {84, {0, 0, 0}},  {167, {0, 2, 0}},
                                          {168, {0, 0, 0}}, {251, {0, 0, 2}}};

  test_support::ExpectDac(ramps);
  test_support::ExpectDefaultDac(252, 255);
}

}  // namespace
