// Makes the show's default pictures: the height image "image.vsp", the light
// map "lamp.vsp" and the closing picture "clog.bmp".
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bmp.h"
#include "height_field.h"
#include "platform/messages.h"
#include "stroke_font.h"

namespace pictures {
namespace {

constexpr double kCentreX = (kWidth - 1) / 2.0;
constexpr double kCentreY = (kHeight - 1) / 2.0;
// Mode 13h pixels show 1.2 times as tall as wide.
constexpr double kPixelAspect = 1.2;

ColourTable GreyColours() {
  ColourTable t{};
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    t[static_cast<std::size_t>(i)] = {v, v, v};
  }
  return t;
}

// The closing picture's palette: entry i is (0, 0, i div 4) on the DAC.
ColourTable BlueRampColours() {
  ColourTable t{};
  for (int i = 0; i < 256; ++i) {
    const int v = i / 4;
    t[static_cast<std::size_t>(i)] = {0, 0, static_cast<std::uint8_t>((v << 2) | (v >> 4))};
  }
  return t;
}

std::vector<Segment> CentredText(std::string_view text, double top, double scale) {
  return TextStrokes(text, (kWidth - TextWidth(text, scale)) / 2, top, scale);
}

std::vector<Segment> Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
}

// Raised lettering on a stone-like plate with a rim, rivets and a ripple pool.
HeightField Relief() {
  HeightField f;
  f.Fill(70);
  f.AddNoise(1, 26, 8);
  f.AddNoise(2, 6, 2.5);
  f.AddStrokes(Rectangle(7, 7, kWidth - 8, kHeight - 8), 1.5, 5, 45);
  f.AddStrokes(CentredText("BUMPSHOW", 52, 6), 2.5, 4.5, 75);
  for (int i = 0; i < 5; ++i) f.AddDome(40 + i * 60, 28, 9, 40);
  f.AddRipples(kCentreX, 158, 16, 16, 40);
  f.AddDome(60, 158, 18, -70);
  f.AddDome(kWidth - 61, 158, 18, 70);
  return f;
}

std::vector<std::uint8_t> Lamp() {
  std::vector<std::uint8_t> out(kWidth * kHeight);
  constexpr double kRadius = 210;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double r = std::hypot(x - kCentreX, (y - kCentreY) * kPixelAspect) / kRadius;
      const double glow = std::pow(std::max(0.0, 1 - r), 1.4);
      out[static_cast<std::size_t>(y * kWidth + x)] =
          static_cast<std::uint8_t>(std::lround(255 * glow));
    }
  }
  return out;
}

// A floor of grid lines running to a vanishing point on the horizon.
std::vector<Segment> FloorGrid(double horizon) {
  std::vector<Segment> lines;
  for (int k = -12; k <= 12; ++k) {
    lines.push_back({kCentreX, horizon, kCentreX + k * 60.0, kHeight + 40.0});
  }
  for (double z = 1; z < 12; z *= 1.35) {
    const double y = horizon + 70 / (12 / z);
    lines.push_back({0, y, kWidth - 1.0, y});
  }
  return lines;
}

// Shaded, glinting lettering above a glowing horizon and a grid floor.
std::vector<std::uint8_t> Closing() {
  constexpr double kHorizon = 128;
  constexpr double kTitleTop = 44;
  const std::vector<Segment> title = CentredText("BUMPSHOW", kTitleTop, 6.5);
  HeightField letters;
  letters.AddStrokes(title, 3, 4, 1);
  HeightField f;
  f.AddStrokes(title, 3, 4, 40);
  const std::vector<double> light = Shade(f, 1.6, -1, -1.2, 1.4);
  const std::vector<Segment> grid = FloorGrid(kHorizon);
  std::vector<std::uint8_t> out(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto i = static_cast<std::size_t>(y * kWidth + x);
      const double above = kHorizon - y;
      double v = 0.45 * std::exp(-std::abs(above) / (above > 0 ? 30.0 : 10.0));
      if (y > kHorizon) {
        const double fade = std::min(1.0, (y - kHorizon) / 50.0);
        v += 0.6 * fade * std::max(0.0, 1 - DistanceToSegments(grid, x, y) / 1.2);
      }
      const double raised = std::clamp(letters.at(x, y) * 3, 0.0, 1.0);
      // Chrome-like faces: bright at the top of the letters, darker below.
      const double face = std::lerp(1.3, 0.5, std::clamp((y - kTitleTop) / 39.0, 0.0, 1.0));
      const double glint = std::pow(light[i], 8);
      v = std::lerp(v, face * (0.2 + 1.1 * light[i]) + 0.5 * glint, raised);
      out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(255 * v), 0L, 255L));
    }
  }
  return out;
}

}  // namespace
}  // namespace pictures

int main(int argc, char** argv) {
  using namespace pictures;
  machine::SetProgramName("make_pictures");
  if (argc != 2) {
    machine::MoreText("usage: make_pictures OUTPUT_DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  struct Picture {
    const char* name;
    std::vector<std::uint8_t> pixels;
    ColourTable colours;
  };
  const Picture pictures[] = {{"image.vsp", Relief().ToBytes(), GreyColours()},
                              {"lamp.vsp", Lamp(), GreyColours()},
                              {"clog.bmp", Closing(), BlueRampColours()}};
  for (const Picture& picture : pictures) {
    const std::string path = dir + "/" + picture.name;
    if (const int error = WriteBmp(path, picture.pixels, picture.colours); error != 0) {
      machine::Error("cannot write " + path, std::strerror(error));
      return 1;
    }
  }
  return 0;
}
