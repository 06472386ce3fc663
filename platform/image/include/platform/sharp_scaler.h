// Pixel-sharp scaling: each source pixel is enlarged by whole numbers
// (nearest) to at least the output size, and the result is reduced to the
// output size with an area filter. Every source row and column so covers the
// same number of output lines, give or take one blended line; no ringing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace machine {

// How much of a source pixel one output pixel covers along an axis.
struct AreaShare {
  int source;            // the source pixel
  std::int64_t covered;  // in units of which an output pixel has SharpSpan
};
// The shares of each of size output pixels over source pixels, in order.
std::vector<std::vector<AreaShare>> SharpAreaShares(int source, int size);
// What an output pixel's shares sum to: source times the enlargement.
std::int64_t SharpSpan(int source, int size);

// An RGB image (3 bytes a pixel) scaled exactly: each output value is the
// area-weighted mean, halves rounded up.
std::vector<std::uint8_t> ScaleSharpRgb(std::span<const std::uint8_t> rgb, int source_width,
                                        int source_height, int width, int height);

// One image plane scaled fast, with weights of 1/64: for the video's frames.
class SharpScaler {
 public:
  // Source values have kValueBits bits: 8-bit values times 4.
  static constexpr int kValueBits = 10;

  SharpScaler(int source_width, int source_height, int width, int height);

  int width() const { return columns_.size; }
  int height() const { return rows_.size; }

  // source: source_width x source_height values; out: width x height bytes,
  // rows of out_stride.
  void Scale(const std::uint16_t* source, std::uint8_t* out, int out_stride) const;

 private:
  // For each output pixel along an axis: the source pixels it covers and
  // their weights, which sum to 64.
  struct Axis {
    int size = 0;
    int taps = 0;                        // the most source pixels an output pixel covers
    std::vector<int> first;              // first source pixel of each output pixel
    std::vector<std::uint16_t> weights;  // taps weights per output pixel, 0 past its last
  };
  static Axis MakeAxis(int source, int size);

  int source_width_;
  int source_height_;
  Axis columns_;
  Axis rows_;
  mutable std::vector<std::uint16_t> across_;
};

}  // namespace machine
