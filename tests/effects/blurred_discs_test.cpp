/*
 * Checks the blurred disc effect in three steps: its grey palette, one disc under repeated blur
 * passes on a private page, and a full run whose frames the probe watches. The first two call the
 * parts directly; the last goes through demo::RunBlurredDiscs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "blurred_discs.h"
#include "demo/effects.h"
#include "pixel_box.h"
#include "screen/page_filter.h"
#include "support/probe_frontend.h"

namespace {

TEST(BlurredDiscs, GreyWavePalette) {
  machine::ResetMachine();
  screen::SetMode13h();
  demo::discs::SetGreyWavePalette();
  const machine::Dac& dac = machine::DacState();
  const int first[16] = {1, 4, 13, 25, 38, 50, 59, 62, 60, 52, 40, 28, 15, 6, 2, 3};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dac.rgb[i][0], first[i]) << i;
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(dac.rgb[i][1], dac.rgb[i][0]) << i;
    ASSERT_EQ(dac.rgb[i][2], dac.rgb[i][0]) << i;
    // The wave repeats every 71 entries, so entry 213 = 3 * 71 starts it again at 1.
    if (i + 71 < 256) {
      ASSERT_EQ(dac.rgb[i + 71][0], dac.rgb[i][0]) << i;
    }
  }
  EXPECT_EQ(dac.rgb[213][0], 1);
}

TEST(BlurredDiscs, LoneDiscFadesUnderThePass) {
  struct Case {
    std::uint8_t colour;
    int passes, centre;
  };
  // The centre loses 2 a pass: 200 gives 198 after one and 200 - 25 * 2 = 150 after 25. The faint
  // discs must stop at 0 and not wrap to 255.
  for (const Case c :
       {Case{200, 1, 198}, Case{200, 25, 150}, Case{1, 1, 0}, Case{2, 2, 0}, Case{3, 2, 0}}) {
    std::vector<std::uint8_t> page(screen::kPageBytes, 0);
    // DrawDisc draws through WorkPage, which must not outlive the local page.
    screen::WorkPage = page.data();
    screen::DrawDisc(160, 100, c.colour);
    for (int k = 0; k < c.passes; ++k) screen::BlurFadePage(page.data(), page.data(), 1);
    screen::WorkPage = nullptr;
    EXPECT_EQ(page[100 * 320 + 160], c.centre) << int{c.colour} << " x" << c.passes;
    if (c.centre == 0) {
      EXPECT_EQ(std::count(page.begin(), page.end(), 0), screen::kPageBytes);
    }
  }
}

TEST(BlurredDiscs, RunsAThousandFramesOnTheHeadlessMachine) {
  auto& log = test_support::InstallProbe();
  int first_lit = 0;
  bool row0_dark = true;
  log.on_frame = [&](int frame) {
    const std::uint8_t* video = screen::VideoPage;
    if (first_lit == 0 && test_support::NonZeroBox(video).count > 0) first_lit = frame;
    row0_dark = row0_dark && std::all_of(video, video + 320, [](std::uint8_t b) { return b == 0; });
  };
  demo::RunBlurredDiscs();
  EXPECT_EQ(log.Frames(), demo::discs::kFrames);
  EXPECT_EQ(first_lit, 21);
  EXPECT_TRUE(row0_dark);
  EXPECT_EQ(machine::VideoMode(), machine::kModeGraphics);
  EXPECT_EQ(screen::WorkPage, nullptr);
}

}  // namespace
