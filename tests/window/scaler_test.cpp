#include "scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace machine {
namespace {

Damage Changed(int width, int height, Rows rows) {
  Damage damage;
  damage.Reset(width, height);
  damage.AddRows(rows);
  return damage;
}

std::vector<std::uint32_t> ScaleRow(const std::vector<std::uint32_t>& src, int width) {
  Scaler scaler;
  const int n = static_cast<int>(src.size());
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width));
  scaler.Scale({src.data(), nullptr, n, 1}, reinterpret_cast<std::uint8_t*>(out.data()), width * 4,
               width, 1, Changed(n, 1, {0, 1}));
  return out;
}

TEST(Scaler, WholeMultiplesRepeatPixelsExactly) {
  const std::vector<std::uint32_t> src = {0x00102030, 0x00FFFFFF, 0x00000000};
  const auto out = ScaleRow(src, 9);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(out[x], src[x / 3]) << x;
}

TEST(Scaler, BlendsOnlyWhereUpscaledPixelsMeet) {
  // 4 -> 8 (twice) -> 6: pixels inside one source pixel stay exact, the two
  // that straddle a boundary are the mean of their neighbours.
  const std::vector<std::uint32_t> src = {0x00000000, 0x00C8C8C8, 0x00FF0000, 0x000000FF};
  const auto out = ScaleRow(src, 6);
  const std::vector<std::uint32_t> want = {0x00000000, 0x00646464, 0x00C8C8C8,
                                           0x00FF0000, 0x007F007F, 0x000000FF};
  EXPECT_EQ(out, want);
}

TEST(Scaler, RedrawsJustTheRowsThatShowChangedSourceRows) {
  // A column of 4 -> 6 rows, as above: 0, 0|1, 1, 2, 2|3, 3. The new source
  // makes every row differ, so a row drawn when it needs not shows too.
  const std::vector<std::uint32_t> before = {0x00000000, 0x00C8C8C8, 0x00FF0000, 0x000000FF};
  const std::vector<std::uint32_t> after = {0x00202020, 0x00404040, 0x00606060, 0x00808080};
  const std::vector<std::uint32_t> want = {0x00202020, 0x00303030, 0x00404040,
                                           0x00606060, 0x00707070, 0x00808080};
  struct Case {
    Rows changed;
    int first, last;  // the rows that show them
  } const cases[] = {{{0, 1}, 0, 2}, {{1, 2}, 1, 3}, {{2, 3}, 3, 5},
                     {{3, 4}, 4, 6}, {{1, 3}, 1, 5}, {{0, 4}, 0, 6}};
  for (const Case& c : cases) {
    Scaler scaler;
    std::vector<std::uint32_t> out(6);
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    scaler.Scale({before.data(), nullptr, 1, 4}, dst, 4, 1, 6, Changed(1, 4, {0, 4}));
    const std::vector<std::uint32_t> old = out;
    const Rect drawn =
        scaler.Scale({after.data(), nullptr, 1, 4}, dst, 4, 1, 6, Changed(1, 4, c.changed));
    EXPECT_EQ(drawn, (Rect{0, c.first, 1, c.last - c.first})) << c.changed.first;
    for (int y = 0; y < 6; ++y)
      EXPECT_EQ(out[y], y >= c.first && y < c.last ? want[y] : old[y])
          << c.changed.first << " " << y;
  }
}

TEST(Scaler, RedrawsJustTheColumnsThatShowChangedSourcePixels) {
  // Rows of 4 -> 6 pixels (0, 0|1, 1, 2, 2|3, 3), and 3 -> 9 (each three
  // times); two rows -> two. The changed columns of each row are redrawn,
  // with the blends at their edges, and the rest keeps what was drawn.
  struct Case {
    int width, dst_width;
    Columns row0, row1;  // changed source columns
    Rect want;           // the destination pixels that show them
  } const cases[] = {
      {4, 6, {0, 1}, {}, {0, 0, 2, 1}},     {4, 6, {}, {2, 3}, {3, 1, 2, 1}},
      {4, 6, {1, 2}, {3, 4}, {1, 0, 5, 2}}, {3, 9, {1, 2}, {}, {3, 0, 3, 1}},
      {3, 9, {0, 3}, {2, 3}, {0, 0, 9, 2}}, {4, 6, {}, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> before(static_cast<std::size_t>(c.width) * 2, 0x00102030);
    std::vector<std::uint32_t> after = before;
    for (int y = 0; y < 2; ++y) {
      const Columns changed = y == 0 ? c.row0 : c.row1;
      for (int x = changed.first; x < changed.last; ++x)
        after[static_cast<std::size_t>(y * c.width + x)] = 0x00F0E0D0;
    }
    Damage damage;
    damage.Reset(c.width, 2);
    damage.Add(0, c.row0);
    damage.Add(1, c.row1);
    // The whole image from scratch, and drawn over the old one by the damage.
    std::vector<std::uint32_t> want(static_cast<std::size_t>(c.dst_width) * 2);
    Scaler().Scale({after.data(), nullptr, c.width, 2},
                   reinterpret_cast<std::uint8_t*>(want.data()), c.dst_width * 4, c.dst_width, 2,
                   Changed(c.width, 2, {0, 2}));
    Scaler scaler;
    std::vector<std::uint32_t> out(want.size());
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    scaler.Scale({before.data(), nullptr, c.width, 2}, dst, c.dst_width * 4, c.dst_width, 2,
                 Changed(c.width, 2, {0, 2}));
    const std::vector<std::uint32_t> old = out;
    const Rect drawn = scaler.Scale({after.data(), nullptr, c.width, 2}, dst, c.dst_width * 4,
                                    c.dst_width, 2, damage);
    EXPECT_EQ(drawn, c.want) << c.width << " " << c.row0.first << " " << c.row1.first;
    EXPECT_EQ(out, want) << c.width << " " << c.row0.first << " " << c.row1.first;
    // Nothing outside the damage was written: a poisoned copy keeps it.
    std::vector<std::uint32_t> poisoned(old.size(), 0xDEADBEEF);
    Scaler fresh;
    fresh.Scale({before.data(), nullptr, c.width, 2},
                reinterpret_cast<std::uint8_t*>(poisoned.data()), c.dst_width * 4, c.dst_width, 2,
                damage);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < c.dst_width; ++x) {
        const bool inside =
            x >= c.want.x && x < c.want.x + c.want.w && y >= c.want.y && y < c.want.y + c.want.h;
        if (!inside) {
          EXPECT_EQ(poisoned[static_cast<std::size_t>(y * c.dst_width + x)], 0xDEADBEEFu);
        }
      }
    }
  }
}

TEST(PictureRect, SharpFillsFourByThreePixelPerfectKeepsWholeFactors) {
  constexpr Scaling kSharp = Scaling::kSharp, kPerfect = Scaling::kPixelPerfect;
  struct Case {
    int window_width, window_height, source_width, source_height;
    Scaling scaling;
    Rect want;
  } const cases[] = {
      {960, 720, 320, 200, kSharp, {0, 0, 960, 720}},
      {1280, 1024, 320, 200, kSharp, {0, 32, 1280, 960}},
      {1700, 1200, 720, 400, kSharp, {50, 0, 1600, 1200}},
      // 5x6 is exactly 4:3; 4x5 and 6x7 come nearest on their screens, and
      // 3x3 (16:10) beats 2x3 (16:15) in 960x720.
      {1600, 1200, 320, 200, kPerfect, {0, 0, 1600, 1200}},
      {1920, 1080, 320, 200, kPerfect, {320, 40, 1280, 1000}},
      {2560, 1440, 320, 200, kPerfect, {320, 20, 1920, 1400}},
      {960, 720, 320, 200, kPerfect, {0, 60, 960, 600}},
      {1920, 1080, 720, 400, kPerfect, {240, 140, 1440, 800}},
      {1280, 1024, 720, 400, kPerfect, {280, 312, 720, 400}},
      // Too small for one whole factor: sharp.
      {300, 200, 320, 200, kPerfect, {16, 0, 267, 200}},
  };
  for (const Case& c : cases) {
    const Rect r =
        PictureRect(c.window_width, c.window_height, c.source_width, c.source_height, c.scaling);
    EXPECT_EQ(r, c.want) << c.window_width << "x" << c.window_height << " of " << c.source_width
                         << "x" << c.source_height << ": " << r.x << "," << r.y << " " << r.w << "x"
                         << r.h;
  }
}

TEST(StartSize, NineSixtyBySevenTwentyWhereItFitsElseTheLargestFourByThree) {
  struct Case {
    int usable_width, usable_height, width, height;
  } const cases[] = {
      {1920, 1080, 960, 720}, {1130, 848, 960, 720},  // 85 % is just 960x720
      {1366, 740, 839, 629},                          // a laptop with a panel
      {1024, 768, 869, 652},  {2000, 800, 907, 680},
  };
  for (const Case& c : cases) {
    const Rect r = StartSize(c.usable_width, c.usable_height);
    EXPECT_EQ(r.w, c.width) << c.usable_width << "x" << c.usable_height;
    EXPECT_EQ(r.h, c.height) << c.usable_width << "x" << c.usable_height;
  }
}

TEST(FitToDesktop, TheSizeAskedForWhereItFitsElseTheLargestFourByThree) {
  struct Case {
    int width, height, usable_width, usable_height, fit_width, fit_height;
  } const cases[] = {
      {640, 480, 1600, 1000, 640, 480},
      {1600, 1000, 1600, 1000, 1600, 1000},
      {5000, 5000, 1600, 1000, 1333, 1000},
      {3000, 400, 1600, 1000, 1333, 1000},
  };
  for (const Case& c : cases) {
    const Rect r = FitToDesktop(c.width, c.height, c.usable_width, c.usable_height);
    EXPECT_EQ(r.w, c.fit_width) << c.width << "x" << c.height;
    EXPECT_EQ(r.h, c.fit_height) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace machine
