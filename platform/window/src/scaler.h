// Sharp scaling on the CPU: the picture upscaled by whole numbers (nearest),
// then linearly to the destination size, in one pass. Output pixels are
// 32 bits with 8-bit channels in any order; an output pixel that falls
// inside one source pixel is that pixel exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace machine {

class Scaler {
 public:
  // src: width x height pixels; dst: dst_width x dst_height, pitch in bytes.
  void Scale(const std::uint32_t* src, int width, int height, std::uint8_t* dst, int dst_pitch,
             int dst_width, int dst_height);

 private:
  struct Tap {
    int a, b;    // source pixels
    unsigned w;  // weight of b in 1/256
  };
  static std::vector<Tap> Taps(int source, int target);

  int width_ = 0, height_ = 0, dst_width_ = 0, dst_height_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<std::uint32_t> wide_rows_;  // each source row, scaled across
};

}  // namespace machine
