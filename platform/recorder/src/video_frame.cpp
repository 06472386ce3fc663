#include "video_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace machine::recorder {

std::shared_ptr<const ScreenCopy> ScreenCopy::Take() {
  auto copy = std::make_shared<ScreenCopy>();
  copy->mode = VideoMode();
  if (copy->mode == kModeGraphics) {
    std::memcpy(copy->pixels.data(), GraphicsMemory(), kGraphicsBytes);
    copy->dac = DacState();
  } else {
    std::memcpy(copy->cells.data(), TextMemory(), kTextBytes);
    copy->cursor_column = CursorColumn();
    copy->cursor_row = CursorRow();
  }
  return copy;
}

std::array<std::uint16_t, 3> RgbToYuv(Rgb colour) {
  // BT.709: Kr = 0.2126, Kb = 0.0722; limited range 16..235, 16..240.
  const double r = colour.r / 255.0, g = colour.g / 255.0, b = colour.b / 255.0;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double cb = (b - y) / 1.8556, cr = (r - y) / 1.5748;
  const auto steps = [](double v) {
    return static_cast<std::uint16_t>(std::lround(v * (1 << (SharpScaler::kValueBits - 8))));
  };
  return {steps(16 + 219 * y), steps(128 + 224 * cb), steps(128 + 224 * cr)};
}

void TextIndices(const VideoFrame& frame, std::vector<std::uint8_t>& rgb,
                 std::vector<std::uint8_t>& indices) {
  const ScreenCopy& screen = *frame.screen;
  rgb.resize(kTextRgbBytes);
  RenderText({screen.cells.data(), screen.cursor_column, screen.cursor_row, frame.blink_on},
             VgaFont(), rgb);
  // Runs of one colour are the rule: look again only where it changes.
  const auto& colours = TextColours();
  indices.resize(static_cast<std::size_t>(kTextPixelWidth) * kTextPixelHeight);
  int last = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const Rgb colour{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    if (!(colours[last] == colour))
      for (int c = 0; c < 16; ++c)
        if (colours[c] == colour) last = c;
    indices[i] = static_cast<std::uint8_t>(last);
  }
}

namespace {

int Half(int size, bool subsample) { return subsample ? (size + 1) / 2 : size; }

}  // namespace

YuvConverter::YuvConverter(int width, int height, bool subsample_chroma)
    : graphics_{{kScreenWidth, kScreenHeight, width, height},
                {kScreenWidth, kScreenHeight, Half(width, subsample_chroma),
                 Half(height, subsample_chroma)}},
      text_{{kTextPixelWidth, kTextPixelHeight, width, height},
            {kTextPixelWidth, kTextPixelHeight, Half(width, subsample_chroma),
             Half(height, subsample_chroma)}} {}

void YuvConverter::Convert(const VideoFrame& frame, YuvImage& out) {
  const ScreenCopy& screen = *frame.screen;
  const bool graphics = screen.mode == kModeGraphics;
  const Scalers& scalers = graphics ? graphics_ : text_;
  const std::size_t pixels = graphics ? kGraphicsBytes : kTextPixelWidth * kTextPixelHeight;
  for (auto& plane : planes_) plane.resize(pixels);
  if (graphics) {
    const Palette palette = ExpandDac(screen.dac);
    std::array<std::array<std::uint16_t, 3>, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = RgbToYuv(palette[i]);
    for (std::size_t i = 0; i < pixels; ++i) {
      const auto& yuv = table[screen.pixels[i]];
      planes_[0][i] = yuv[0];
      planes_[1][i] = yuv[1];
      planes_[2][i] = yuv[2];
    }
  } else {
    TextIndices(frame, rgb_, indices_);
    std::array<std::array<std::uint16_t, 3>, 16> table;
    for (int i = 0; i < 16; ++i) table[i] = RgbToYuv(TextColours()[i]);
    for (std::size_t i = 0; i < pixels; ++i) {
      const auto& yuv = table[indices_[i]];
      planes_[0][i] = yuv[0];
      planes_[1][i] = yuv[1];
      planes_[2][i] = yuv[2];
    }
  }
  out.width = scalers.luma.width();
  out.height = scalers.luma.height();
  out.chroma_width = scalers.chroma.width();
  out.chroma_height = scalers.chroma.height();
  const std::size_t luma = static_cast<std::size_t>(out.width) * out.height;
  const std::size_t chroma = static_cast<std::size_t>(out.chroma_width) * out.chroma_height;
  out.bytes.resize(luma + 2 * chroma);
  scalers.luma.Scale(planes_[0].data(), out.bytes.data(), out.width);
  scalers.chroma.Scale(planes_[1].data(), out.bytes.data() + luma, out.chroma_width);
  scalers.chroma.Scale(planes_[2].data(), out.bytes.data() + luma + chroma, out.chroma_width);
}

}  // namespace machine::recorder
