#include "platform/crt_look.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using machine::CrtLook;
using machine::CrtPicture;
using machine::CrtRegion;
using machine::Rgb;

double Linear(std::uint8_t v) { return std::pow(v / 255.0, 2.2); }

// A picture of indices and its palette.
struct Indexed {
  int width, height;
  std::vector<std::uint8_t> pixels;
  std::vector<Rgb> palette;
  CrtPicture picture() const { return {pixels.data(), width, height, palette}; }
};

Indexed Flat(int width, int height, std::uint8_t grey) {
  return {width,
          height,
          std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0),
          {{grey, grey, grey}}};
}

// Mode 13h as the effects draw it: smooth colour ramps, bright and dark
// areas, a sharp-edged box.
Indexed Scene() {
  Indexed scene{320, 200, std::vector<std::uint8_t>(320 * 200), std::vector<Rgb>(256)};
  for (int i = 0; i < 256; ++i)
    scene.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                  static_cast<std::uint8_t>(i * 3 / 4),
                                                  static_cast<std::uint8_t>(255 - i)};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool box = x >= 200 && x < 260 && y >= 40 && y < 90;
      scene.pixels[static_cast<std::size_t>(y) * 320 + x] =
          static_cast<std::uint8_t>(box ? 255 : (x * 3 + y * 5) % 256 / 2 + (y / 50) * 32);
    }
  return scene;
}

// Text mode's look: white strokes a pixel wide on black, in 9x16 cells.
Indexed Text() {
  Indexed text{720, 400, std::vector<std::uint8_t>(720 * 400, 0), {{0, 0, 0}, {255, 255, 255}}};
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x) {
      const int cx = x % 9, cy = y % 16;
      const bool stroke = (cx == 2 || cx == 6 || cy == 3 || cy == 11) && cx < 8 && cy > 1 &&
                          cy < 14 && (x / 9 + y / 16) % 3 != 0;
      text.pixels[static_cast<std::size_t>(y) * 720 + x] = stroke ? 1 : 0;
    }
  return text;
}

// The picture's own mean brightness in linear light: what the sharp picture
// shows at whole-number enlargements.
double SourceMean(const Indexed& p) {
  double sum = 0;
  for (std::uint8_t i : p.pixels) {
    const Rgb c = p.palette[i];
    sum += Linear(c.r) + Linear(c.g) + Linear(c.b);
  }
  return sum / (3.0 * static_cast<double>(p.pixels.size()));
}

double Mean(const std::vector<std::uint8_t>& rgb) {
  double sum = 0;
  for (std::uint8_t v : rgb) sum += Linear(v);
  return sum / static_cast<double>(rgb.size());
}

// How strongly the rows' brightness (in linear light, over the middle half
// of the picture, away from its edges) repeats `times` a picture height,
// as a share of their mean.
double Repeats(const std::vector<std::uint8_t>& rgb, int width, int height, int times) {
  std::vector<double> rows;
  for (int y = height / 4; y < height * 3 / 4; ++y) {
    double sum = 0;
    for (int x = width / 4; x < width * 3 / 4; ++x)
      for (int c = 0; c < 3; ++c)
        sum += Linear(rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c]);
    rows.push_back(sum);
  }
  double mean = 0, re = 0, im = 0;
  for (double r : rows) mean += r / static_cast<double>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double phase =
        2 * std::numbers::pi * times * (height / 4 + static_cast<double>(i)) / height;
    re += (rows[i] - mean) * std::cos(phase);
    im += (rows[i] - mean) * std::sin(phase);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(rows.size()) / mean;
}

TEST(CrtLookTest, ScanlinesFollowTheOutputSize) {
  // A flat grey: all the rows' structure is the beams'.
  struct Case {
    int source_width, source_height, width, height;
    int lines;  // how often the rows repeat a picture height; 0: they do not
  } cases[] = {
      {320, 200, 2880, 2160, 400}, {320, 200, 1600, 1200, 400}, {320, 200, 1440, 1080, 200},
      {320, 200, 960, 720, 200},   {320, 200, 640, 400, 0},     {720, 400, 1600, 1200, 400},
      {720, 400, 960, 720, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source_width << "x" << c.source_height << " at " << c.width
                                    << "x" << c.height);
    const Indexed grey = Flat(c.source_width, c.source_height, 170);
    const std::vector<std::uint8_t> rgb = machine::RenderCrt(grey.picture(), c.width, c.height);
    const double at_400 = Repeats(rgb, c.width, c.height, 400);
    const double at_200 = Repeats(rgb, c.width, c.height, 200);
    if (c.lines == 400) {
      EXPECT_GT(at_400, 0.1);
      EXPECT_LT(at_200, 0.01);
    } else if (c.lines == 200) {
      EXPECT_GT(at_200, 0.1);
      EXPECT_LT(at_400, 0.01);
    } else {
      EXPECT_LT(at_400, 0.01);
      EXPECT_LT(at_200, 0.01);
    }
  }
}

TEST(CrtLookTest, KeepsThePicturesBrightness) {
  for (const Indexed& picture : {Scene(), Text()}) {
    for (auto [width, height] : {std::pair{960, 720}, {1440, 1080}, {1600, 1200}, {2880, 2160}}) {
      SCOPED_TRACE(testing::Message()
                   << picture.width << "x" << picture.height << " at " << width << "x" << height);
      const double mean = Mean(machine::RenderCrt(picture.picture(), width, height));
      EXPECT_NEAR(mean / SourceMean(picture), 1.0, 0.15);
    }
  }
}

TEST(CrtLookTest, AGrilleOnlyWhereTheOutputHasThePixelsForOne) {
  EXPECT_EQ(machine::CrtTierFor(200, 1440, 1080).triad, 0);
  EXPECT_EQ(machine::CrtTierFor(200, 1920, 1440).triad, 0);
  const int triad = machine::CrtTierFor(200, 2880, 2160).triad;
  EXPECT_GE(triad, 4);
  // Across a flat grey, the grille's columns repeat every triad.
  const Indexed grey = Flat(320, 200, 170);
  const std::vector<std::uint8_t> rgb = machine::RenderCrt(grey.picture(), 2880, 2160);
  const std::uint8_t* row = &rgb[std::size_t{1080} * 2880 * 3];
  EXPECT_EQ(row[1440 * 3], row[(1440 + triad) * 3]);
  EXPECT_NE(row[1440 * 3], row[(1440 + 1) * 3]);
}

TEST(CrtLookTest, ARegionIsDrawnAsTheWholePictureWouldBe) {
  // A change inside a box reaches only the output Reach names; drawing
  // that region over the old output gives the new one, in any layout.
  Indexed before = Scene();
  Indexed after = before;
  const CrtRegion box{100, 120, 104, 123};
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) after.pixels[static_cast<std::size_t>(y) * 320 + x] = 7;
  constexpr int kWidth = 960, kHeight = 720;
  const std::vector<std::uint8_t> old_rgb = machine::RenderCrt(before.picture(), kWidth, kHeight);
  const std::vector<std::uint8_t> new_rgb = machine::RenderCrt(after.picture(), kWidth, kHeight);
  CrtLook look(320, 200, kWidth, kHeight);
  const CrtRegion reach = look.Reach(box);
  int changed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 3;
      if (old_rgb[at] == new_rgb[at] && old_rgb[at + 1] == new_rgb[at + 1] &&
          old_rgb[at + 2] == new_rgb[at + 2])
        continue;
      ++changed;
      ASSERT_TRUE(x >= reach.x0 && x < reach.x1 && y >= reach.y0 && y < reach.y1) << x << "," << y;
    }
  EXPECT_GT(changed, 0);
  EXPECT_LT((reach.x1 - reach.x0) * (reach.y1 - reach.y0), kWidth * kHeight / 8);
  // Four bytes a pixel, blue first, and the fourth byte set.
  const machine::CrtLayout bgra{4, 2, 1, 0, 3, 0xFF};
  std::vector<std::uint8_t> drawn(std::size_t{kWidth} * kHeight * 4);
  look.Draw(before.picture(), drawn.data(), kWidth * 4, bgra);
  look.Draw(after.picture(), drawn.data(), kWidth * 4, bgra, reach);
  for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) {
    ASSERT_EQ(drawn[i * 4 + 2], new_rgb[i * 3]) << i;
    ASSERT_EQ(drawn[i * 4 + 1], new_rgb[i * 3 + 1]) << i;
    ASSERT_EQ(drawn[i * 4], new_rgb[i * 3 + 2]) << i;
    ASSERT_EQ(drawn[i * 4 + 3], 0xFF) << i;
  }
}

TEST(CrtLookTest, TheLookIsUnchanged) {
  // A change of the look's parameters or its arithmetic shows here: look at
  // the pictures, then write the new checksum.
  const Indexed scene = Scene();
  const std::vector<std::uint8_t> rgb = machine::RenderCrt(scene.picture(), 1440, 1080);
  const uLong crc = crc32(0, rgb.data(), static_cast<uInt>(rgb.size()));
  EXPECT_EQ(crc, 2584098946u);
}

}  // namespace
