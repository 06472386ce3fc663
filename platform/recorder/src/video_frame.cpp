/*
 * Turns a copied screen into the pixel planes an encoder takes. A graphics screen already holds
 * palette indices; a text screen is rendered to RGB and mapped back to indices first. Convert then
 * looks each index up in a table of three plane values and scales the planes, so colour conversion
 * is done once per palette entry, not per pixel. The buffers are members reused from frame to
 * frame, so two threads must not call Convert on one converter at once.
 */
#include "video_frame.h"

#include <algorithm>
#include <cmath>

namespace machine::recorder {

std::shared_ptr<const ScreenCopy> ScreenCopy::Take() {
  auto copy = std::make_shared<ScreenCopy>();
  CopyScreen(*copy);
  return copy;
}

std::array<std::uint16_t, 3> RgbToYuv(Rgb colour) {
  // BT.709: Kr = 0.2126, Kb = 0.0722; limited range 16..235, 16..240.
  const double r = colour.r / 255.0, g = colour.g / 255.0, b = colour.b / 255.0;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  // The divisors are 2 * (1 - Kb) and 2 * (1 - Kr), which bring both differences into -0.5..0.5.
  const double cb = (b - y) / 1.8556, cr = (r - y) / 1.5748;
  const auto steps = [](double v) {
    return static_cast<std::uint16_t>(std::lround(v * (1 << (SharpScaler::kValueBits - 8))));
  };
  // White has y = 1 and no colour difference: 235, 128, 128, which in quarter steps is 940, 512,
  // 512.
  return {steps(16 + 219 * y), steps(128 + 224 * cb), steps(128 + 224 * cr)};
}

void TextIndices(const VideoFrame& frame, std::vector<std::uint8_t>& rgb,
                 std::vector<std::uint8_t>& indices) {
  const ScreenCopy& screen = *frame.screen;
  rgb.resize(kTextRgbBytes);
  RenderText({screen.text.data(), screen.cursor_column, screen.cursor_row, frame.blink_on},
             VgaFont(), rgb);
  // Runs of one colour are the rule: look again only where it changes.
  const auto& colours = TextColours();
  indices.resize(static_cast<std::size_t>(kTextPixelWidth) * kTextPixelHeight);
  int last = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const Rgb colour{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    // last carries over from pixel to pixel, so the table is searched only at a colour change; a
    // colour not in the table would keep the previous index.
    if (!(colours[last] == colour))
      for (int c = 0; c < 16; ++c)
        if (colours[c] == colour) last = c;
    indices[i] = static_cast<std::uint8_t>(last);
  }
}

namespace {

int Half(int size, PlaneFormat format) {
  // Rounds up so that an odd size keeps its last column or row: 5 pixels give 3 of chroma.
  return format == PlaneFormat::kYuv420 ? (size + 1) / 2 : size;
}

}  // namespace

PlaneConverter::PlaneConverter(int width, int height, PlaneFormat format)
    : format_(format),
      graphics_{{kScreenWidth, kScreenHeight, width, height},
                {kScreenWidth, kScreenHeight, Half(width, format), Half(height, format)}},
      text_{{kTextPixelWidth, kTextPixelHeight, width, height},
            {kTextPixelWidth, kTextPixelHeight, Half(width, format), Half(height, format)}} {}

PlaneConverter::Values PlaneConverter::ValuesOf(Rgb colour) const {
  if (format_ == PlaneFormat::kYuv420) return RgbToYuv(colour);
  constexpr int kShift = SharpScaler::kValueBits - 8;
  // Plane order here is G, B, R; the packing at the end of Convert depends on it.
  return {static_cast<std::uint16_t>(colour.g << kShift),
          static_cast<std::uint16_t>(colour.b << kShift),
          static_cast<std::uint16_t>(colour.r << kShift)};
}

void PlaneConverter::Convert(const VideoFrame& frame, const Planes& out) {
  const ScreenCopy& screen = *frame.screen;
  const bool graphics = screen.mode == kModeGraphics;
  const Scalers& scalers = graphics ? graphics_ : text_;
  const std::size_t pixels = graphics ? kGraphicsBytes : kTextPixelWidth * kTextPixelHeight;
  for (auto& plane : source_) plane.resize(pixels);
  const std::uint8_t* indices;
  std::array<Values, 256> table;
  if (graphics) {
    const Palette palette = ExpandDac(screen.dac);
    for (int i = 0; i < 256; ++i) table[i] = ValuesOf(palette[i]);
    indices = screen.graphics.data();
  } else {
    TextIndices(frame, rgb_, indices_);
    // TextIndices yields only 0 to 15, so the rest of the table is never read.
    for (int i = 0; i < 16; ++i) table[i] = ValuesOf(TextColours()[i]);
    indices = indices_.data();
  }
  for (std::size_t i = 0; i < pixels; ++i) {
    const Values& values = table[indices[i]];
    source_[0][i] = values[0];
    source_[1][i] = values[1];
    source_[2][i] = values[2];
  }
  // Chroma is scaled straight from the full-size source to its half size, not from the scaled
  // picture.
  if (format_ == PlaneFormat::kYuv420) {
    scalers.full.Scale(source_[0].data(), out.plane[0], out.stride[0]);
    scalers.chroma.Scale(source_[1].data(), out.plane[1], out.stride[1]);
    scalers.chroma.Scale(source_[2].data(), out.plane[2], out.stride[2]);
    return;
  }
  const int width = scalers.full.width();
  for (int p = 0; p < 3; ++p) {
    bytes_[p].resize(static_cast<std::size_t>(width) * scalers.full.height());
    scalers.full.Scale(source_[p].data(), bytes_[p].data(), width);
  }
  for (int y = 0; y < scalers.full.height(); ++y) {
    std::uint8_t* row = out.plane[0] + static_cast<std::ptrdiff_t>(y) * out.stride[0];
    const std::size_t first = static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // Planes 1, 0 and 2 hold blue, green and red, which gives the bytes B, G, R, 0.
      row[x * 4] = bytes_[1][first + x];
      row[x * 4 + 1] = bytes_[0][first + x];
      row[x * 4 + 2] = bytes_[2][first + x];
      row[x * 4 + 3] = 0;
    }
  }
}

}  // namespace machine::recorder
