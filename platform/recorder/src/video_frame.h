// A copy of the screen for the video, and its picture at the video's size
// as Y'CbCr (BT.709, limited range) or RGB.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/crt_look.h"
#include "platform/machine.h"
#include "platform/recorder.h"
#include "platform/render.h"
#include "platform/sharp_scaler.h"

namespace machine::recorder {

struct ScreenCopy : ScreenState {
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

// The pictures a video encoder takes: Y'CbCr with chroma at half size both
// ways (4:2:0), or RGB as bytes B, G, R, 0 a pixel (FFV1's 8-bit RGB, which
// it codes as planes).
enum class PlaneFormat { kYuv420, kBgr0 };

// Planes (one for packed RGB), each rows of stride bytes.
struct Planes {
  std::uint8_t* plane[3] = {};
  int stride[3] = {};
};

class PlaneConverter {
 public:
  PlaneConverter(int width, int height, PlaneFormat format,
                 VideoScaling scaling = VideoScaling::kSharp);
  // The frame at the converter's size, into out's planes; the bytes past
  // each row's pixels are left as they were.
  void Convert(const VideoFrame& frame, const Planes& out);

 private:
  // The monitor's look of the frame into out's planes.
  void ConvertCrt(const VideoFrame& frame, const Planes& out);

  struct Scalers {
    SharpScaler full;
    SharpScaler chroma;
  };
  // One value a plane for each colour of the table, in the scaler's steps.
  using Values = std::array<std::uint16_t, 3>;
  Values ValuesOf(Rgb colour) const;

  PlaneFormat format_;
  int width_, height_;
  Scalers graphics_;
  Scalers text_;
  // With VideoScaling::kCrt: the look of each mode, made when first used.
  bool crt_;
  std::unique_ptr<CrtLook> crt_graphics_, crt_text_;
  std::vector<std::uint8_t> crt_rgbx_;  // the look, 4 bytes a pixel
  std::vector<std::uint16_t> source_[3];
  std::vector<std::uint8_t> bytes_[3];  // RGB's planes before packing
  std::vector<std::uint8_t> rgb_, indices_;
};

// The video's colours of an 8-bit RGB colour: Y', Cb, Cr in the scaler's
// steps (1/4).
std::array<std::uint16_t, 3> RgbToYuv(Rgb colour);

}  // namespace machine::recorder
