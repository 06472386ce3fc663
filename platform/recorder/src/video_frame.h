// A copy of the screen for the video, and its picture as Y'CbCr (BT.709,
// limited range) at the video's size.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine.h"
#include "platform/render.h"
#include "platform/sharp_scaler.h"

namespace machine::recorder {

struct ScreenCopy {
  int mode = kModeGraphics;
  std::array<std::uint8_t, kGraphicsBytes> pixels{};
  Dac dac{};
  std::array<std::uint8_t, kTextBytes> cells{};
  int cursor_column = 0;
  int cursor_row = 0;

  // The machine's screen as it is now.
  static std::shared_ptr<const ScreenCopy> Take();
};

// One output frame: a screen, shown in the blink phase of its refresh.
struct VideoFrame {
  std::shared_ptr<const ScreenCopy> screen;
  bool blink_on = true;
  bool operator==(const VideoFrame& other) const {
    return screen == other.screen && (screen->mode == kModeGraphics || blink_on == other.blink_on);
  }
};

// A text frame's 720x400 pixels as indices into TextColours(); rgb is
// scratch for the rendering.
void TextIndices(const VideoFrame& frame, std::vector<std::uint8_t>& rgb,
                 std::vector<std::uint8_t>& indices);

// Three planes, chroma either at half size both ways (4:2:0) or full size.
struct YuvImage {
  int width = 0;
  int height = 0;
  int chroma_width = 0;
  int chroma_height = 0;
  std::vector<std::uint8_t> bytes;  // Y, then Cb, then Cr, rows packed
};

class YuvConverter {
 public:
  YuvConverter(int width, int height, bool subsample_chroma);
  void Convert(const VideoFrame& frame, YuvImage& out);

 private:
  struct Scalers {
    SharpScaler luma;
    SharpScaler chroma;
  };
  Scalers graphics_;
  Scalers text_;
  std::vector<std::uint16_t> planes_[3];
  std::vector<std::uint8_t> rgb_, indices_;
};

// The video's colours of an 8-bit RGB colour: Y', Cb, Cr in the scaler's
// steps (1/4).
std::array<std::uint16_t, 3> RgbToYuv(Rgb colour);

}  // namespace machine::recorder
