// The VGA monitor: the screen drawn as a CRT showed it, at any output size.
// The monitor scans 400 lines (mode 13h's 200 twice, text mode's 400 once);
// each line is a beam whose height grows with its brightness, soft across,
// with a mild glow around bright parts and, where the output has the pixels
// for it, an aperture grille. All of it in linear light, each beam's light
// kept, so that the picture is about as bright as the sharp one.
//
// The look adapts to the output: from 1200 lines (3 device pixels a
// scanline) each of the 400 lines is a beam; below, each source row is one
// beam, and the gaps between beams fade out where a beam would get fewer
// than 3 device pixels. A pure function of the picture, its palette and the
// output size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/render.h"

namespace machine {

// A picture for the monitor: width x height indices into a palette, or RGB
// triples where the palette is empty.
struct CrtPicture {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::span<const Rgb> palette;
};

// Where a drawn pixel's bytes go: 3 or 4 bytes a pixel, the offsets of red,
// green and blue, and a fourth byte's offset and value (offset -1: none).
struct CrtLayout {
  int bytes_per_pixel = 3;
  int red = 0, green = 1, blue = 2;
  int fourth = -1;
  std::uint8_t fourth_value = 0xFF;
};

// A rectangle of pixels, x0 and y0 included, x1 and y1 not.
struct CrtRegion {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  friend bool operator==(const CrtRegion&, const CrtRegion&) = default;
};

// What the output size makes of the look.
struct CrtTier {
  int beams = 0;        // beams down the picture: the 400 lines, or one a source row
  double strength = 0;  // how deep the gaps between beams are, 0 to 1
  int triad = 0;        // device pixels an aperture grille triad spans, 0 for none
};
CrtTier CrtTierFor(int source_height, int width, int height);

// What the look's shaders for a GPU take besides the picture (the same as
// CrtLook's tables come from): the tier; across, the spot's sigma in source
// pixels, its reach and taps; the beam's height at black and at full
// brightness, in beam pitches; the glow's cells of cell_x x cell_y source
// pixels, grid_width x grid_height of them, and its kernels across and down.
struct CrtParameters {
  CrtTier tier;
  double sigma = 0;
  int reach = 0, taps = 0;
  double dark = 0, bright = 0;
  int cell_x = 1, cell_y = 1, grid_width = 0, grid_height = 0;
  std::vector<float> glow_across, glow_down;
};
CrtParameters CrtParametersFor(int source_width, int source_height, int width, int height);

class CrtLook {
 public:
  // A picture of source_width x source_height drawn at width x height.
  CrtLook(int source_width, int source_height, int width, int height);
  ~CrtLook();
  CrtLook(const CrtLook&) = delete;
  CrtLook& operator=(const CrtLook&) = delete;

  int source_width() const { return source_width_; }
  int source_height() const { return source_height_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const CrtTier& tier() const { return tier_; }

  // Draws the output pixels inside region; out points at pixel (0, 0) of
  // the whole output, rows of stride bytes.
  void Draw(const CrtPicture& picture, std::uint8_t* out, std::ptrdiff_t stride,
            const CrtLayout& layout, CrtRegion region);
  void Draw(const CrtPicture& picture, std::uint8_t* out, std::ptrdiff_t stride,
            const CrtLayout& layout) {
    Draw(picture, out, stride, layout, {0, 0, width_, height_});
  }
  // The output pixels that a change of these source pixels can reach.
  CrtRegion Reach(CrtRegion source) const;

 private:
  struct Tables;
  struct Frame;
  int source_width_, source_height_, width_, height_;
  CrtTier tier_;
  std::unique_ptr<Tables> tables_;
  std::unique_ptr<Frame> frame_;
};

// The whole picture drawn at width x height, as RGB triples.
std::vector<std::uint8_t> RenderCrt(const CrtPicture& picture, int width, int height);

}  // namespace machine
