/*
 * Checks the drawing, palette and retrace helpers against a zeroed off-screen page and the virtual
 * machine. Pixels are looked up by raw offset, 320 bytes to a row, so a write in the wrong place
 * shows. Times are compared exactly with RefreshStartNs, which works because the fixture resets
 * the machine before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/frontend.h"
#include "screen/screen.h"

namespace {

using namespace screen;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::ResetMachine();
    page_.fill(0);
  }
  std::array<std::uint8_t, kPageBytes> page_{};
};

TEST_F(ScreenTest, RowOffsetsAndPixels) {
  EXPECT_EQ(RowOffset[0], 0);
  EXPECT_EQ(RowOffset[199], 63680);
  // Nothing is clipped: x = 320 runs on into the next row, 10 * 320 + 320 = 3520, which is column
  // 0 of row 11.
  PutPixel(320, 10, 7, page_.data());
  EXPECT_EQ(page_[3520], 7);
  page_[63680] = 4;
  EXPECT_EQ(GetPixel(0, 199, page_.data()), 4);
}

TEST_F(ScreenTest, HLineWritesTheHalfOpenRun) {
  HLine(5, 8, 0, 9, page_.data());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(page_[i], (i >= 5 && i < 8) ? 9 : 0) << i;
  HLine(10, 10, 3, 9, page_.data());
  EXPECT_EQ(page_[3 * 320 + 10], 0);
  HLine(0, 320, 199, 9, page_.data());
  for (int x = 0; x < 320; ++x) ASSERT_EQ(page_[63680 + x], 9);
  EXPECT_EQ(page_[63679], 0);
}

TEST_F(ScreenTest, FillAndCopyPages) {
  FillPage(page_.data(), 171);
  for (auto b : page_) ASSERT_EQ(b, 171);
  SetMode13h();
  CopyPage(page_.data(), VideoPage);
  EXPECT_EQ(std::memcmp(VideoPage, page_.data(), kPageBytes), 0);
  // A copy to the video page is a frame end: one refresh passed.
  EXPECT_EQ(machine::CurrentFrontend().NowNs(), machine::RefreshStartNs(1));
}

TEST_F(ScreenTest, PaletteRoundTrip) {
  SetPaletteColour(5, 63, 0, 32);
  std::uint8_t r, g, b;
  GetPaletteColour(5, r, g, b);
  EXPECT_EQ(r, 63);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 32);
  // 64 + 5 is 69, whose low six bits are 5.
  SetPaletteColour(6, 64 + 5, 0, 0);  // the DAC keeps six bits
  GetPaletteColour(6, r, g, b);
  EXPECT_EQ(r, 5);
}

TEST_F(ScreenTest, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
  auto& fe = machine::CurrentFrontend();
  WaitRetrace();  // at power-on, in the middle of refresh 0's retrace
  EXPECT_EQ(fe.NowNs(), machine::RefreshStartNs(1));
  // Called at the very start of a retrace, it must go on to the next one and not return at once.
  WaitRetrace();
  EXPECT_EQ(fe.NowNs(), machine::RefreshStartNs(2));
  machine::WaitMilliseconds(3);  // outside a retrace
  WaitRetrace();
  EXPECT_EQ(fe.NowNs(), machine::RefreshStartNs(3));
}

TEST_F(ScreenTest, DegToRad) {
  EXPECT_DOUBLE_EQ(DegToRad(180), std::numbers::pi);
  EXPECT_DOUBLE_EQ(DegToRad(90), std::numbers::pi / 2);
}

}  // namespace
