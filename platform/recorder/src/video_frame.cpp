/*
 * Turns a copied screen into a picture at the video's size, as 4:2:0 planes or packed B, G, R, 0
 * bytes. Convert gets one palette index a pixel, from graphics memory or from rendered text, maps
 * the indices through a table of output values and has SharpScaler resize each plane. With the CRT
 * scaling it hands over to ConvertCrt, where CrtLook draws the picture in RGB and integer
 * arithmetic, by SSE2 where the build has it, makes the 4:2:0 planes. The converter reuses its
 * buffers from frame to frame, so one object can serve only one thread at a time.
 */
#include "video_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace machine::recorder {

// VideoFrame compares screens by pointer, and each call makes a new copy: two copies of an
// unchanged screen count as different frames. Frames meant to be equal must share one copy.
std::shared_ptr<const ScreenCopy> ScreenCopy::Take() {
  auto copy = std::make_shared<ScreenCopy>();
  CopyScreen(*copy);
  return copy;
}

// The divisors are 2 * (1 - Kb) and 2 * (1 - Kr), which bring cb and cr to -0.5..0.5. White has y
// = 1 and no chroma, so 235, 128, 128, which in quarter steps is 940, 512, 512.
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

// Renders the text to RGB, then finds each pixel's index from its colour. RenderText writes only
// colours of TextColours(), and those 16 all differ, so the index found is the one drawn.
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
    if (!(colours[last] == colour))
      for (int c = 0; c < 16; ++c)
        if (colours[c] == colour) last = c;
    indices[i] = static_cast<std::uint8_t>(last);
  }
}

namespace {

// Rounds up, so that an odd size keeps a chroma sample for its last column or row: 5 gives 3.
int Half(int size, PlaneFormat format) {
  return format == PlaneFormat::kYuv420 ? (size + 1) / 2 : size;
}

}  // namespace

// The scalers of both modes are made here, because Convert chooses between them by each frame's
// own mode while the output size stays fixed.
PlaneConverter::PlaneConverter(int width, int height, PlaneFormat format, VideoScaling scaling)
    : format_(format),
      width_(width),
      height_(height),
      graphics_{{kScreenWidth, kScreenHeight, width, height},
                {kScreenWidth, kScreenHeight, Half(width, format), Half(height, format)}},
      text_{{kTextPixelWidth, kTextPixelHeight, width, height},
            {kTextPixelWidth, kTextPixelHeight, Half(width, format), Half(height, format)}},
      crt_(scaling == VideoScaling::kCrt) {}

// For RGB the order is green, blue, red, and the packing at the end of Convert depends on it. The
// shift brings bytes to the scaler's steps: 255 becomes 1020.
PlaneConverter::Values PlaneConverter::ValuesOf(Rgb colour) const {
  if (format_ == PlaneFormat::kYuv420) return RgbToYuv(colour);
  constexpr int kShift = SharpScaler::kValueBits - 8;
  return {static_cast<std::uint16_t>(colour.g << kShift),
          static_cast<std::uint16_t>(colour.b << kShift),
          static_cast<std::uint16_t>(colour.r << kShift)};
}

void PlaneConverter::Convert(const VideoFrame& frame, const Planes& out) {
  if (crt_) return ConvertCrt(frame, out);
  const ScreenCopy& screen = *frame.screen;
  const bool graphics = screen.mode == kModeGraphics;
  const Scalers& scalers = graphics ? graphics_ : text_;
  const std::size_t pixels = graphics ? kGraphicsBytes : kTextPixelWidth * kTextPixelHeight;
  for (auto& plane : source_) plane.resize(pixels);
  const std::uint8_t* indices;
  // Converting the table instead of the pixels costs at most 256 conversions a frame. Text fills
  // only the first 16 entries, which is enough as TextIndices gives no index above 15.
  std::array<Values, 256> table;
  if (graphics) {
    const Palette palette = ExpandDac(screen.dac);
    for (int i = 0; i < 256; ++i) table[i] = ValuesOf(palette[i]);
    indices = screen.graphics.data();
  } else {
    TextIndices(frame, rgb_, indices_);
    for (int i = 0; i < 16; ++i) table[i] = ValuesOf(TextColours()[i]);
    indices = indices_.data();
  }
  for (std::size_t i = 0; i < pixels; ++i) {
    const Values& values = table[indices[i]];
    source_[0][i] = values[0];
    source_[1][i] = values[1];
    source_[2][i] = values[2];
  }
  if (format_ == PlaneFormat::kYuv420) {
    // Both chroma planes are scaled straight from the full-size source to half size, not from an
    // already scaled picture.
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
      // Plane 1 is blue, plane 0 green and plane 2 red, as ValuesOf ordered them.
      row[x * 4] = bytes_[1][first + x];
      row[x * 4 + 1] = bytes_[0][first + x];
      row[x * 4 + 2] = bytes_[2][first + x];
      row[x * 4 + 3] = 0;
    }
  }
}

namespace {

// BT.709 limited range from 8-bit RGB, in steps of 1 / 2^15: each
// component's weights of red, green and blue, and its offset (rounding
// included). Chroma takes the sums of 2x2 pixels, so 2 more bits.
constexpr int kWeightShift = 15;
// The weights must fit in signed 16 bits, since StoreComponents narrows them to short; the largest
// is luma's green, 20127.
struct YuvWeights {
  int r, g, b, offset;
};
// A cast cuts towards zero, so negative values need -0.5 to round to the nearest: -3297.9 becomes
// -3298.
constexpr int Round(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }
// The 0.5 added to the offset makes the final right shift round to the nearest. Luma gets the
// weights 5983, 20127, 2032 and the offset 540672: white sums to 28142 * 255 + 540672 = 7716882,
// and shifted right by 15 that is 235.
constexpr YuvWeights Weights(double r, double g, double b, double offset, double range, int shift) {
  const double unit = (1 << kWeightShift) * range / 255;
  return {Round(r * unit), Round(g * unit), Round(b * unit),
          static_cast<int>((offset + 0.5) * (1 << (kWeightShift + shift)))};
}
constexpr double kKr = 0.2126, kKg = 0.7152, kKb = 0.0722;
constexpr YuvWeights kLuma = Weights(kKr, kKg, kKb, 16, 219, 0);
// The weights come to -3298, -11094 and 14392, whose sum is 0, so a grey pixel keeps exactly 128.
constexpr YuvWeights kBlue = Weights(-kKr / 1.8556, -kKg / 1.8556, (1 - kKb) / 1.8556, 128, 224, 2);
constexpr YuvWeights kRed = Weights((1 - kKr) / 1.5748, -kKg / 1.5748, -kKb / 1.5748, 128, 224, 2);

// For bytes, or sums of four bytes with shift 2, the result lies within 16..240, so the cast loses
// nothing.
std::uint8_t Component(const YuvWeights& w, int r, int g, int b, int shift) {
  return static_cast<std::uint8_t>((w.r * r + w.g * g + w.b * b + w.offset) >>
                                   (kWeightShift + shift));
}

#ifdef __SSE2__
// Four 32-bit sums of pairs a0 + a1, a2 + a3, b0 + b1, b2 + b3.
__m128i PairSums(__m128i a, __m128i b) {
  // SSE2 has no horizontal add, so the shuffles gather the even and the odd elements first. The
  // casts to float vectors change only the type, not the bits.
  const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
  return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                       _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Two pixels' 16-bit R, G, B, X against w: four values, to bytes in out.
void StoreComponents(__m128i first, __m128i second, const YuvWeights& w, int shift,
                     std::uint8_t* out) {
  // The fourth weight is 0, so whatever a pixel's unused byte holds has no effect.
  const __m128i weights =
      _mm_setr_epi16(static_cast<short>(w.r), static_cast<short>(w.g), static_cast<short>(w.b), 0,
                     static_cast<short>(w.r), static_cast<short>(w.g), static_cast<short>(w.b), 0);
  // The multiply-add leaves two sums a pixel, red with green and blue with nothing; PairSums joins
  // them into one.
  __m128i v = PairSums(_mm_madd_epi16(first, weights), _mm_madd_epi16(second, weights));
  v = _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(w.offset)), kWeightShift + shift);
  // The packs saturate, but the values already lie within a byte, so they only narrow; the low 32
  // bits then hold the four results.
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
  const int four = _mm_cvtsi128_si32(bytes);
  std::memcpy(out, &four, 4);
}
#endif

// Rows of 4-byte pixels (R, G, B, unused) as BT.709 4:2:0 planes; the size
// is even.
void RgbxToYuv420(const std::uint8_t* rgbx, std::ptrdiff_t stride, int width, int height,
                  const Planes& out) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = rgbx + y * stride;
    std::uint8_t* luma = out.plane[0] + static_cast<std::ptrdiff_t>(y) * out.stride[0];
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    // The bound keeps the 16-byte load and the 4-byte store inside the row. The loop after it
    // takes the up to three pixels left, with the same weights and rounding, so both ways give the
    // same bytes.
    for (; x + 4 <= width; x += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 4));
      StoreComponents(_mm_unpacklo_epi8(four, zero), _mm_unpackhi_epi8(four, zero), kLuma, 0,
                      luma + x);
    }
#endif
    for (; x < width; ++x) luma[x] = Component(kLuma, in[x * 4], in[x * 4 + 1], in[x * 4 + 2], 0);
  }
  for (int y = 0; y < height / 2; ++y) {
    const std::uint8_t* top = rgbx + 2 * y * stride;
    const std::uint8_t* bottom = top + stride;
    std::uint8_t* blue = out.plane[1] + static_cast<std::ptrdiff_t>(y) * out.stride[1];
    std::uint8_t* red = out.plane[2] + static_cast<std::ptrdiff_t>(y) * out.stride[2];
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    // Four chroma samples from eight pixels of each row.
    for (; x + 4 <= width / 2; x += 4) {
      __m128i sums[2];
      for (int half = 0; half < 2; ++half) {
        const auto* t = reinterpret_cast<const __m128i*>(top + (2 * x + 4 * half) * 4);
        const auto* b = reinterpret_cast<const __m128i*>(bottom + (2 * x + 4 * half) * 4);
        const __m128i t4 = _mm_loadu_si128(t), b4 = _mm_loadu_si128(b);
        // Widening to 16 bits comes before the adding: a block of four pixels sums to as much as
        // 1020, too much for a byte but within the signed range the multiply-add needs.
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(t4, zero), _mm_unpacklo_epi8(b4, zero));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(t4, zero), _mm_unpackhi_epi8(b4, zero));
        // Each half's two pixels added: one block's sums in the low 64 bits.
        sums[half] = _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)),
                                        _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
      }
      StoreComponents(sums[0], sums[1], kBlue, 2, blue + x);
      StoreComponents(sums[0], sums[1], kRed, 2, red + x);
    }
#endif
    for (; x < width / 2; ++x) {
      int sum[3];
      for (int c = 0; c < 3; ++c)
        sum[c] = top[x * 8 + c] + top[x * 8 + 4 + c] + bottom[x * 8 + c] + bottom[x * 8 + 4 + c];
      blue[x] = Component(kBlue, sum[0], sum[1], sum[2], 2);
      red[x] = Component(kRed, sum[0], sum[1], sum[2], 2);
    }
  }
}

}  // namespace

void PlaneConverter::ConvertCrt(const VideoFrame& frame, const Planes& out) {
  const ScreenCopy& screen = *frame.screen;
  const bool graphics = screen.mode == kModeGraphics;
  CrtPicture picture;
  Palette palette;
  if (graphics) {
    palette = ExpandDac(screen.dac);
    picture = {screen.graphics.data(), kScreenWidth, kScreenHeight, palette};
  } else {
    TextIndices(frame, rgb_, indices_);
    picture = {indices_.data(), kTextPixelWidth, kTextPixelHeight, TextColours()};
  }
  std::unique_ptr<CrtLook>& look = graphics ? crt_graphics_ : crt_text_;
  // A look is tied to the size of its source, so graphics and text each keep their own, reused by
  // later frames of that mode.
  if (!look) look = std::make_unique<CrtLook>(picture.width, picture.height, width_, height_);
  if (format_ == PlaneFormat::kBgr0) {
    look->Draw(picture, out.plane[0], out.stride[0], {4, 2, 1, 0, 3, 0});
    return;
  }
  // The look comes in RGB at full size, so 4:2:0 needs this buffer in between; its rows are packed
  // without padding, in the R, G, B order RgbxToYuv420 reads.
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(width_) * 4;
  crt_rgbx_.resize(static_cast<std::size_t>(row) * height_);
  look->Draw(picture, crt_rgbx_.data(), row, {4, 0, 1, 2, -1, 0});
  RgbxToYuv420(crt_rgbx_.data(), row, width_, height_, out);
}

}  // namespace machine::recorder
