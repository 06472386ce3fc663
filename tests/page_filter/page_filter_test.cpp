/*
 * Checks BlurFadePage, which blurs a page of 320 by 200 bytes and darkens it by a fade, against
 * listed values and against a plain loop. The fixture repeats its tests for the generic and the
 * AVX2 path, with a separate destination and in place. In place, pixels already written feed the
 * ones after them, so the fast paths must give the results of a strict left-to-right,
 * top-to-bottom order. The last test stands apart and checks the disc that DrawDisc puts on the
 * page screen::WorkPage points to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "screen/page_filter.h"

namespace {

using screen::BlurFadePage;
using screen::BlurFadePath;
using screen::kPageBytes;
using screen::kWidth;
using Page = std::vector<std::uint8_t>;  // exactly 64000 bytes, so ASan sees any overrun

// The pass written the plain way: the reference for the fast one.
void ReferenceBlurFade(const std::uint8_t* source, std::uint8_t* destination, unsigned fade) {
  // Positions off the page read as 0. Only the page's ends count as edges: the left neighbour of
  // column 0 is the last pixel of the row above.
  auto at = [&](int i) -> unsigned { return (i < 0 || i >= kPageBytes) ? 0u : source[i]; };
  constexpr int w = kWidth;
  // Runs from the start of row 1 to the first pixel of row 199, that one included: 320 to 63680.
  for (int i = w; i <= kPageBytes - w; ++i) {
    const unsigned p = source[i];
    const unsigned n = at(i - w - 1) + at(i - w) + at(i - w + 1) + at(i - 1) + at(i + 1) +
                       at(i + w - 1) + at(i + w) + at(i + w + 1);
    // The pixel weighs a half and its neighbours a sixteenth each. Both divisions round down, and
    // the order matters: halving the sum first is part of the expected result.
    unsigned v = (4 * p + n / 2) / 8;
    // A value not above the fade is kept and not set to 0: with fade 3, a 4 becomes 1 but a 3
    // stays 3.
    if (v > fade) v -= fade;
    destination[i] = static_cast<std::uint8_t>(v);
  }
}

Page Zero() { return Page(kPageBytes, 0); }
int At(int x, int y) { return y * 320 + x; }

// A square of 100 by 100 pixels, columns 110 to 209 and rows 50 to 149, with the tested pixel
// (160, 100) in its middle.
Page Block(std::uint8_t value) {
  Page page = Zero();
  for (int y = 50; y < 150; ++y)
    std::fill(page.begin() + At(110, y), page.begin() + At(210, y), value);
  return page;
}

// Every test runs on each path the processor has.
class BlurFadePageTest : public testing::TestWithParam<BlurFadePath> {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test's body from running, so the path is not called on a
    // processor without it.
    if (!screen::BlurFadePathAvailable(GetParam())) GTEST_SKIP() << "not on this processor";
  }
  void Pass(const Page& source, Page& destination, std::uint8_t fade) {
    BlurFadePage(source.data(), destination.data(), fade, GetParam());
  }
  // Source and destination are the same page, so each pass also reads what it has just written.
  void Passes(Page& page, int count, std::uint8_t fade) {
    for (int k = 0; k < count; ++k) BlurFadePage(page.data(), page.data(), fade, GetParam());
  }
  void ExpectMatchesReference(const Page& page, std::uint8_t fade);
};

struct Expected {
  int x, y, value;
};

// Pixels that are not listed must be 0, so a stray write anywhere on the page fails too.
void ExpectOnly(const Page& page, const std::vector<Expected>& expected) {
  Page want = Zero();
  for (const auto& e : expected)
    want[static_cast<std::size_t>(At(e.x, e.y))] = static_cast<std::uint8_t>(e.value);
  for (int i = 0; i < kPageBytes; ++i)
    ASSERT_EQ(page[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)])
        << "column " << i % 320 << " row " << i / 320;
}

TEST_P(BlurFadePageTest, SingleBrightPixelInPlace) {
  // At fade 1 the pixel (159, 99) sees one neighbour of 255: 127 / 8 = 15, less 1 is 14. Its right
  // neighbour sees that 14 as well: 269 / 2 = 134, / 8 = 16, less 1 is 15. The bright pixel then
  // has 14, 15, 15 and 16 around it: (1020 + 30) / 8 = 131, less 1 is 130. The lopsided result
  // comes from this carry.
  for (const auto& [fade, expected] :
       std::vector<std::pair<std::uint8_t, std::vector<Expected>>>{{1,
                                                                    {{159, 99, 14},
                                                                     {160, 99, 15},
                                                                     {161, 99, 15},
                                                                     {159, 100, 16},
                                                                     {160, 100, 130},
                                                                     {161, 100, 9},
                                                                     {162, 100, 1},
                                                                     {158, 101, 1},
                                                                     {159, 101, 8},
                                                                     {160, 101, 9},
                                                                     {161, 101, 8},
                                                                     {162, 101, 1},
                                                                     {159, 102, 1},
                                                                     {160, 102, 1},
                                                                     {161, 102, 1}}},
                                                                   {3,
                                                                    {{159, 99, 12},
                                                                     {160, 99, 13},
                                                                     {161, 99, 13},
                                                                     {159, 100, 14},
                                                                     {160, 100, 127},
                                                                     {161, 100, 6},
                                                                     {162, 100, 1},
                                                                     {159, 101, 5},
                                                                     {160, 101, 6},
                                                                     {161, 101, 5},
                                                                     {160, 102, 1}}}}) {
    SCOPED_TRACE(static_cast<int>(fade));
    Page page = Zero();
    page[At(160, 100)] = 255;
    Passes(page, 1, fade);
    ExpectOnly(page, expected);
  }
}

TEST_P(BlurFadePageTest, BlockCentreInPlace) {
  struct Case {
    std::uint8_t value, fade;
    int passes, centre;
  };
  // Four of the neighbours are already new. For 200 at fade 1 they are 198 and the others 200:
  // (800 + 796) / 8 = 199, less 1 is 198. Rounding down costs a step even at fade 0, hence 199. A
  // 2 at fade 1 becomes 14 / 8 = 1, which is not above the fade and stays.
  for (const Case& c : std::vector<Case>{{200, 1, 1, 198},
                                         {200, 1, 10, 180},
                                         {255, 1, 1, 253},
                                         {3, 1, 1, 1},
                                         {2, 1, 1, 1},
                                         {200, 3, 1, 195},
                                         {200, 3, 2, 190},
                                         {200, 3, 3, 185},
                                         {200, 3, 10, 150},
                                         {200, 0, 1, 199}}) {
    SCOPED_TRACE(testing::Message() << int{c.value} << " fade " << int{c.fade} << " x" << c.passes);
    Page page = Block(c.value);
    Passes(page, c.passes, c.fade);
    EXPECT_EQ(page[At(160, 100)], c.centre);
  }
  // A 1 survives only with eight neighbours of 1: (4 + 4) / 8. The block's first corner lacks some
  // and turns 0, and so the rest follow it.
  Page ones = Block(1);
  Passes(ones, 1, 1);
  EXPECT_EQ(ones, Zero());
}

TEST_P(BlurFadePageTest, ZeroAndUniformPages) {
  Page zero = Zero();
  // Subtracting even the largest fade from 0 must not wrap round.
  for (const std::uint8_t fade : {std::uint8_t{0}, std::uint8_t{3}, std::uint8_t{255}})
    Passes(zero, 1, fade);
  EXPECT_EQ(zero, Zero());

  // Apart from a separate destination, a uniform area keeps its value at fade 0.
  const Page uniform(kPageBytes, 90);
  // The 7 marks bytes that the pass leaves alone; it differs from the results expected here.
  Page out(kPageBytes, 7);
  Pass(uniform, out, 0);
  EXPECT_EQ(out[At(160, 100)], 90);
  Pass(uniform, out, 4);
  EXPECT_EQ(out[At(160, 100)], 86);
  // The first row and the pixels after row 199's first are not written.
  for (int i = 0; i < 320; ++i) ASSERT_EQ(out[static_cast<std::size_t>(i)], 7) << i;
  for (int i = 63681; i < kPageBytes; ++i) ASSERT_EQ(out[static_cast<std::size_t>(i)], 7) << i;
  // The pixels beside the page edges read 0 beyond it.
  EXPECT_EQ(out[320], (4 * 90 + (7 * 90) / 2) / 8 - 4);
  // Here two neighbours lie beyond the page, while the one below left is its last byte: (360 +
  // 270) / 8 = 78, less 4 is 74. Pixel 320 lacks one: (360 + 315) / 8 = 84, less 4 is 80.
  EXPECT_EQ(out[63680], (4 * 90 + (6 * 90) / 2) / 8 - 4);
}

void BlurFadePageTest::ExpectMatchesReference(const Page& page, std::uint8_t fade) {
  // Both pages start with the same filling, so a byte written by only one of the two passes shows
  // up unless it happens to equal that value.
  Page want(kPageBytes, 0x5A);
  Page got(kPageBytes, 0x5A);
  ReferenceBlurFade(page.data(), want.data(), fade);
  Pass(page, got, fade);
  ASSERT_EQ(got, want) << "separate destination";

  Page in_place_want = page;
  ReferenceBlurFade(in_place_want.data(), in_place_want.data(), fade);
  Page in_place = page;
  Passes(in_place, 1, fade);
  ASSERT_EQ(in_place, in_place_want) << "in place";
  // Within these fades a pixel ends at most at 255 - fade: it was either lowered by the fade or
  // was no larger than it. From 128 on this fails, as a 128 kept at fade 128 is above 127.
  if (fade >= 1 && fade <= 127) {
    for (int i = 320; i <= 63680; ++i)
      ASSERT_LE(in_place[static_cast<std::size_t>(i)], 255 - fade) << i;
  }
}

TEST_P(BlurFadePageTest, MatchesReferenceOnRandomPages) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 24; ++round) {
    // Noise, flat areas and extremes, so both the fade and the carry of
    // the left neighbour are exercised.
    Page page(kPageBytes);
    const int style = round % 3;
    for (auto& b : page) {
      const auto r = rng();
      b = style == 0   ? static_cast<std::uint8_t>(r)
          : style == 1 ? static_cast<std::uint8_t>(r % 8)
                       : static_cast<std::uint8_t>((r & 1) ? 255 : 0);
    }
    // The first eight rounds take the small fades 0 to 7 in turn, the later ones a random fade
    // from the whole range.
    const auto fade = static_cast<std::uint8_t>(round < 8 ? round : rng() % 256);
    SCOPED_TRACE(testing::Message() << "round " << round << " fade " << int{fade});
    ExpectMatchesReference(page, fade);
  }
}

TEST_P(BlurFadePageTest, MatchesReferenceWhereTheChainKeepsItsStart) {
  // With a fade this large a flat page makes the chain of left neighbours
  // swing between two values, so it never forgets where it started.
  for (const auto& [value, fade] :
       std::vector<std::pair<std::uint8_t, std::uint8_t>>{{137, 128}, {120, 200}, {200, 200}}) {
    // With 137 and fade 128 the first pixel written comes to 128 and is kept. The next gets (548 +
    // 543) / 8 = 136, less 128 is 8, and the one after that 128 again. A path that guesses a wrong
    // start would stay out of step.
    SCOPED_TRACE(testing::Message() << int{value} << " fade " << int{fade});
    ExpectMatchesReference(Page(kPageBytes, value), fade);
  }
}

TEST_P(BlurFadePageTest, MatchesReferencePassAfterPass) {
  // Repeated passes smooth noise into wide flat areas and, with a fade,
  // fields of small values where the chain keeps its start for long.
  std::mt19937 rng(99);
  for (const std::uint8_t fade : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{3}}) {
    Page page(kPageBytes);
    for (auto& b : page) b = static_cast<std::uint8_t>(rng());
    Page want = page;
    for (int pass = 1; pass <= 40; ++pass) {
      ReferenceBlurFade(want.data(), want.data(), fade);
      Passes(page, 1, fade);
      // Comparing after each pass names the first one that differs, before later passes spread the
      // error.
      ASSERT_EQ(page, want) << "fade " << int{fade} << " pass " << pass;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, BlurFadePageTest,
                         testing::Values(BlurFadePath::kGeneric, BlurFadePath::kAvx2),
                         [](const testing::TestParamInfo<BlurFadePath>& param) {
                           // Gives the tests readable names, ending in Avx2 or Generic and not in
                           // an index.
                           return param.param == BlurFadePath::kAvx2 ? "Avx2" : "Generic";
                         });

TEST(DrawDisc, FillsItsRowsOnTheWorkPage) {
  Page page = Zero();
  // DrawDisc takes its target from this shared pointer, so it must be set before the call. It is
  // cleared afterwards because the page dies with this test.
  screen::WorkPage = page.data();
  screen::DrawDisc(160, 100, 9);
  screen::WorkPage = nullptr;
  // Twice the sum of the half widths below, 2 * 286. The loop looks only at the box around the
  // disc; this count also rules out pixels of 9 elsewhere.
  EXPECT_EQ(std::count(page.begin(), page.end(), 9), 572);
  const int half[28] = {2,  5,  7,  8,  9,  10, 11, 12, 12, 13, 13, 13, 14, 14,
                        14, 14, 13, 13, 13, 12, 12, 11, 10, 9,  8,  7,  5,  2};
  for (int r = 0; r < 28; ++r) {
    const int y = 87 + r;
    // A row covers 160 - half up to, but not including, 160 + half, so the widest rows fill
    // columns 146 to 173.
    for (int x = 146; x < 174; ++x)
      ASSERT_EQ(page[static_cast<std::size_t>(At(x, y))],
                (x >= 160 - half[r] && x < 160 + half[r]) ? 9 : 0)
          << x << "," << y;
  }
}

}  // namespace
