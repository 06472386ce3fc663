/*
 * Turns a picture with a list of changed bands into destination pixels, and works out window and
 * picture sizes. Damage gathers the bands; Scale and Region both walk them through one row loop,
 * so the rectangle that Region reports is the one Scale draws. Fit prepares per-column and per-row
 * sample tables and rebuilds them only when a size differs. WideRow stretches a source row across,
 * then BlendRows or a plain copy produces the destination row. The crt setting leaves this path at
 * the top of both methods and works through a kept CrtLook instead.
 */
#include "scaler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/crt_look.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace machine {
namespace {

// Two channels are weighted per multiplication, each in a 16-bit lane. With w from 0 to 256 a lane
// reaches at most 255 * 256 = 65280, so nothing carries into its neighbour. The even half needs no
// shift back: its results already lie in the upper byte of each lane.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, unsigned w) {
  const unsigned v = 256 - w;
  const std::uint32_t odd = ((a & 0x00FF00FF) * v + (b & 0x00FF00FF) * w) >> 8 & 0x00FF00FF;
  const std::uint32_t even = ((a >> 8 & 0x00FF00FF) * v + (b >> 8 & 0x00FF00FF) * w) & 0xFF00FF00;
  return odd | even;
}

// Rounds down just as the vector code in BlendRows does, so a row's last bytes match the rest: 0
// and 255 at w = 128 give 32640 >> 8 = 127.
std::uint8_t BlendByte(std::uint8_t a, std::uint8_t b, unsigned w) {
  return static_cast<std::uint8_t>((a * (256 - w) + b * w) >> 8);
}

#ifdef __SSE2__
// Four pixels each repeated F times: output vector J takes these lanes.
template <int F, int J>
void StoreRepeated(__m128i four, std::uint32_t* out) {
  // Lane i of vector J holds pixel (4 * J + i) / F. For F = 3, J = 1 that is 4/3, 5/3, 6/3, 7/3:
  // pixels 1, 1, 2, 2. J stays below F, so the index never passes 3.
  constexpr int kLanes =
      (4 * J / F) | ((4 * J + 1) / F) << 2 | ((4 * J + 2) / F) << 4 | ((4 * J + 3) / F) << 6;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + J, _mm_shuffle_epi32(four, kLanes));
}

template <int F, int... J>
void RepeatFour(__m128i four, std::uint32_t* out, std::integer_sequence<int, J...>) {
  (StoreRepeated<F, J>(four, out), ...);
}
#endif

// Each of n pixels F times over; pixel(x) is source pixel x.
template <int F, typename Pixel>
void Repeat(Pixel pixel, int n, std::uint32_t* out) {
  int x = 0;
#ifdef __SSE2__
  // Four source pixels become F whole vectors, so exactly n * F pixels are written and nothing
  // beyond them.
  for (; x + 4 <= n; x += 4, out += 4 * F) {
    const __m128i four =
        _mm_set_epi32(static_cast<int>(pixel(x + 3)), static_cast<int>(pixel(x + 2)),
                      static_cast<int>(pixel(x + 1)), static_cast<int>(pixel(x)));
    RepeatFour<F>(four, out, std::make_integer_sequence<int, F>());
  }
#endif
  // The up to three pixels left over, or the whole row without SSE2.
  for (; x < n; ++x)
    for (int k = 0; k < F; ++k) *out++ = pixel(x);
}

// Destination rows go out with plain stores (memcpy, or these): into the
// display server's shared memory they cost far less than streaming ones.
void BlendRows(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes,
               unsigned w) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
  // Each sum is at most 65280, which fits 16 bits unsigned; the low half of the product is the
  // same for signed and unsigned factors, and the logical shift reads it as unsigned. The results
  // are at most 255, so the pack below never saturates.
  auto half = [&](__m128i x, __m128i y) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), 8);
  };
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out + i),
        _mm_packus_epi16(half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)),
                         half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero))));
  }
#endif
  for (; i < bytes; ++i) out[i] = BlendByte(a[i], b[i], w);
}

// Shapes this far (as a ratio's logarithm) from the best one reached count as
// equally good: the larger picture wins.
constexpr double kShapeTolerance = 0.05;

// An odd pixel left over goes to the right or the bottom.
Rect Centred(int window_width, int window_height, int width, int height) {
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

// The window's spare direction gives way and the other is filled; the division rounds to the
// nearest pixel and never exceeds the window. 1920x1080 is too wide (5760 > 4320), so the width
// becomes 4321 / 3 = 1440, placed at x = 240.
Rect FourByThree(int width, int height) {
  if (std::int64_t{width} * 3 > std::int64_t{height} * 4)
    return Centred(width, height, (height * 4 + 1) / 3, height);
  return Centred(width, height, width, (width * 3 + 2) / 4);
}

}  // namespace

Rect PictureRect(int window_width, int window_height, int source_width, int source_height,
                 Scaling scaling) {
  const int most_x = source_width > 0 ? window_width / source_width : 0;
  const int most_y = source_height > 0 ? window_height / source_height : 0;
  if (scaling != Scaling::kPixelPerfect || most_x < 1 || most_y < 1)
    return FourByThree(window_width, window_height);
  // How far each pair of factors is from 4:3, and the nearest.
  auto error = [&](int fx, int fy) {
    // The logarithm makes too wide and too narrow by the same ratio count alike. For 320x200 in
    // 1920x1080 the factors go up to 6 and 5; 4 by 5 has the ratio 0.96 and the least error, about
    // 0.04, giving 1280x1000.
    return std::abs(std::log(3.0 * source_width * fx / (4.0 * source_height * fy)));
  };
  double best = error(1, 1);
  for (int fx = 1; fx <= most_x; ++fx)
    for (int fy = 1; fy <= most_y; ++fy) best = std::min(best, error(fx, fy));
  int width = 0, height = 0;
  double chosen = 0;
  for (int fx = 1; fx <= most_x; ++fx) {
    for (int fy = 1; fy <= most_y; ++fy) {
      const double e = error(fx, fy);
      // The best pair itself always passes, so a size is chosen in every case.
      if (e > best + kShapeTolerance) continue;
      const std::int64_t area = std::int64_t{fx} * source_width * fy * source_height;
      const std::int64_t chosen_area = std::int64_t{width} * height;
      // Between equal areas the shape nearer to 4:3 wins. The first candidate is taken because the
      // area starts at zero.
      if (area > chosen_area || (area == chosen_area && e < chosen)) {
        width = fx * source_width;
        height = fy * source_height;
        chosen = e;
      }
    }
  }
  return Centred(window_width, window_height, width, height);
}

Rect StartSize(int usable_width, int usable_height) {
  constexpr int kWidth = 960, kHeight = 720;
  // A usable 1024x768 leaves 870x652, too small for the preferred size, and ends as 869x652.
  const int width = usable_width * 85 / 100, height = usable_height * 85 / 100;
  if (width >= kWidth && height >= kHeight) return {0, 0, kWidth, kHeight};
  // The minimum of 4x3 keeps the size from being empty on a tiny or zero desktop.
  const Rect fit = FourByThree(std::max(width, 4), std::max(height, 3));
  return {0, 0, fit.w, fit.h};
}

Rect FitToDesktop(int width, int height, int usable_width, int usable_height) {
  // A size that fits is kept whatever its shape; one too large in either direction is replaced by
  // the largest 4:3 size, not shrunk in its own proportions.
  if (width <= usable_width && height <= usable_height) return {0, 0, width, height};
  const Rect fit = FourByThree(std::max(usable_width, 4), std::max(usable_height, 3));
  return {0, 0, fit.w, fit.h};
}

// Linear sampling of the picture upscaled by f = ceil(target / source), at
// the centres of the target's pixels.
std::vector<Scaler::Tap> Scaler::Taps(int source, int target) {
  // Source 2 to target 3: f = 2 and step = 4/3, so u is 0.17, 1.5 and 2.83. The first and last
  // targets fall within one source pixel and stay pure; the middle one straddles both and gets w =
  // 128.
  const int f = target <= source ? 1 : (target + source - 1) / source;
  const double step = static_cast<double>(source) * f / target;
  const int last = source * f - 1;
  std::vector<Tap> taps(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    double u = (i + 0.5) * step - 0.5;
    if (u < 0) u = 0;
    const int p = static_cast<int>(std::floor(u));
    // Holds the second sample inside the picture at its far edge. As q is at most p + 1, b is
    // either a or a + 1, which WideRow's two slots rely on.
    const int q = p < last ? p + 1 : last;
    const int a = p / f, b = q / f;
    // Rounding can give the full 256, which takes b alone.
    const unsigned w = static_cast<unsigned>(std::lround((u - p) * 256));
    taps[static_cast<std::size_t>(i)] = a == b || w == 0 ? Tap{i, a, a, 0} : Tap{i, a, b, w};
  }
  return taps;
}

void Damage::Reset(int width, int height) {
  width_ = width;
  bands_.assign(static_cast<std::size_t>(height), Columns{});
  rows_ = {};
}

// Needs the width given to Reset; before that, the band would be empty and Add would drop it.
void Damage::AddRows(Rows rows) {
  for (int y = rows.first; y < rows.last; ++y) Add(y, {0, width_});
}

// y must lie within the height given to Reset. One band per row means that gaps are filled: {10,
// 20} and then {40, 50} become {10, 50}.
void Damage::Add(int y, Columns columns) {
  if (columns.empty()) return;
  Columns& band = bands_[static_cast<std::size_t>(y)];
  band = band.empty()
             ? columns
             : Columns{std::min(band.first, columns.first), std::max(band.last, columns.last)};
  rows_ =
      rows_.empty() ? Rows{y, y + 1} : Rows{std::min(rows_.first, y), std::max(rows_.last, y + 1)};
}

// Rows outside rows_ were never given a band, so only these need emptying.
void Damage::Clear() {
  for (int y = rows_.first; y < rows_.last; ++y) bands_[static_cast<std::size_t>(y)] = {};
  rows_ = {};
}

// Reads the tables Fit made, so Fit must have run for the current sizes. Columns that were all
// left out when scaling down come back as an empty band.
Columns Scaler::Shown(Columns source) const {
  if (source.empty()) return {};
  return {first_shown_[static_cast<std::size_t>(source.first)],
          end_shown_[static_cast<std::size_t>(source.last - 1)]};
}

// Returns the row from destination column 0, but only the wanted columns are sure to be filled.
// The pointer's contents last until another row of the same parity, or a wider band, is asked for.
const std::uint32_t* Scaler::WideRow(const Source& src, int y, Columns wanted) {
  const int slot = y & 1;
  std::uint32_t* out = wide_[slot].data();
  const Columns have = wide_columns_[slot];
  if (wide_y_[slot] == y && have.first <= wanted.first && wanted.last <= have.last) return out;
  wide_y_[slot] = y;
  wide_columns_[slot] = wanted;
  const int repeat = repeat_;
  const int* column = column_pixel_.data();
  auto widen = [&](auto pixel) {
    // The source pixels that the wanted columns repeat.
    const int first = repeat ? wanted.first / repeat : 0;
    // Rounds outwards to whole source pixels: repeat 3 and columns {4, 8} give first = 1 and n =
    // 2, filling columns 3 to 8. The row is a multiple of repeat wide, so this stays inside it.
    const int n = repeat ? (wanted.last + repeat - 1) / repeat - first : 0;
    auto from = [&](int x) { return pixel(first + x); };
    std::uint32_t* at = out + first * repeat;
    switch (repeat) {
      case 1:
        return Repeat<1>(from, n, at);
      case 2:
        return Repeat<2>(from, n, at);
      case 3:
        return Repeat<3>(from, n, at);
      case 4:
        return Repeat<4>(from, n, at);
      case 5:
        return Repeat<5>(from, n, at);
      case 6:
        return Repeat<6>(from, n, at);
      default:
        break;
    }
    // Reached when the width is no whole multiple, or one above 6. Each column first takes its
    // nearer-left source pixel, then the blended ones are overwritten.
    for (int x = wanted.first; x < wanted.last; ++x) out[x] = pixel(column[x]);
    // Fit stores the blends in rising x, which the binary search needs.
    auto blend = std::lower_bound(column_blends_.begin(), column_blends_.end(), wanted.first,
                                  [](const Tap& t, int x) { return t.x < x; });
    for (; blend != column_blends_.end() && blend->x < wanted.last; ++blend)
      out[blend->x] = Blend(pixel(blend->a), pixel(blend->b), blend->w);
  };
  const std::size_t start = static_cast<std::size_t>(y) * width_;
  // Indices become colours before any blending, since a mix of two indices would mean nothing.
  if (src.colours) {
    const std::uint8_t* in = static_cast<const std::uint8_t*>(src.pixels) + start;
    const std::uint32_t* colours = src.colours;
    widen([in, colours](int x) { return colours[in[x]]; });
  } else {
    const std::uint32_t* in = static_cast<const std::uint32_t*>(src.pixels) + start;
    widen([in](int x) { return in[x]; });
  }
  return out;
}

void Scaler::Fit(int width, int height, int dst_width, int dst_height) {
  if (width == width_ && height == height_ && dst_width == dst_width_ && dst_height == dst_height_)
    return;
  width_ = width;
  height_ = height;
  dst_width_ = dst_width;
  dst_height_ = dst_height;
  const std::vector<Tap> columns = Taps(width, dst_width);
  column_pixel_.clear();
  column_blends_.clear();
  first_shown_.assign(static_cast<std::size_t>(width), -1);
  end_shown_.assign(static_cast<std::size_t>(width), -1);
  for (const Tap& t : columns) {
    column_pixel_.push_back(t.a);
    if (t.w) column_blends_.push_back(t);
    for (int p = t.a; p <= t.b; ++p) {
      int& first = first_shown_[static_cast<std::size_t>(p)];
      // Targets come in rising order, so the first one to use a source pixel stays and the end is
      // overwritten until the last.
      if (first < 0) first = t.x;
      end_shown_[static_cast<std::size_t>(p)] = t.x + 1;
    }
  }
  // A source column left out (scaled down) shows nowhere: its band ends
  // where the last shown one before it does and starts where the next does.
  for (int p = 0, end = 0; p < width; ++p) {
    int& e = end_shown_[static_cast<std::size_t>(p)];
    e = e < 0 ? end : e;
    end = e;
  }
  // Source 6 to target 2 samples only columns 1 and 4. Columns 2 and 3 then get first 1 and end 1,
  // an empty band, while 0 to 2 together still give {0, 1}.
  for (int p = width - 1, first = dst_width; p >= 0; --p) {
    int& f = first_shown_[static_cast<std::size_t>(p)];
    f = f < 0 ? first : f;
    first = f;
  }
  // A whole multiple wide: every source pixel repeated, nothing blended.
  repeat_ = dst_width % width == 0 ? dst_width / width : 0;
  rows_ = Taps(height, dst_height);
  for (auto& row : wide_) row.resize(static_cast<std::size_t>(dst_width));
}

// The damage must have been Reset to the source's size, and Fit run before. A blended destination
// row is redrawn when either of its two source rows changed, across the union of their bands.
template <typename Draw>
Rect Scaler::ForEachChangedRow(const Damage& changed, Draw draw) const {
  const Rows rows = changed.rows();
  int top = dst_height_, bottom = 0, left = dst_width_, right = 0;
  for (int y = 0; y < dst_height_ && !rows.empty(); ++y) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    if (t.b < rows.first || t.a >= rows.last) continue;
    Columns source = changed.row(t.a);
    const Columns other = changed.row(t.b);
    if (source.empty()) {
      source = other;
    } else if (!other.empty()) {
      source = {std::min(source.first, other.first), std::max(source.last, other.last)};
    }
    const Columns shown = Shown(source);
    // The changed columns may all have been dropped by scaling down.
    if (shown.empty()) continue;
    top = std::min(top, y);
    bottom = y + 1;
    left = std::min(left, shown.first);
    right = std::max(right, shown.last);
    draw(y, t, shown);
  }
  return top < bottom ? Rect{left, top, right - left, bottom - top} : Rect{};
}

Scaler::Scaler(Scaling scaling) : crt_(scaling == Scaling::kCrt) {}

// Defined here because destroying look_ needs the complete CrtLook, which the header only
// declares.
Scaler::~Scaler() = default;

Rect Scaler::Region(int width, int height, int dst_width, int dst_height, const Damage& changed) {
  if (crt_) return CrtRegion(width, height, dst_width, dst_height, changed);
  Fit(width, height, dst_width, dst_height);
  return ForEachChangedRow(changed, [](int, const Tap&, Columns) {});
}

Rect Scaler::Scale(const Source& src, std::uint8_t* dst, int dst_pitch, int dst_width,
                   int dst_height, const Damage& changed) {
  if (crt_) return CrtScale(src, dst, dst_pitch, dst_width, dst_height, changed);
  Fit(src.width, src.height, dst_width, dst_height);
  wide_y_[0] = wide_y_[1] = -1;  // the source is new
  return ForEachChangedRow(changed, [&](int y, const Tap& t, Columns shown) {
    auto* out = dst + static_cast<std::ptrdiff_t>(y) * dst_pitch + shown.first * 4;
    const std::size_t bytes = static_cast<std::size_t>(shown.last - shown.first) * 4;
    const std::uint32_t* a = WideRow(src, t.a, shown) + shown.first;
    if (t.w) {
      // A nonzero weight means t.b is t.a + 1, of the other parity, so this call fills the other
      // slot and leaves a intact.
      const std::uint32_t* b = WideRow(src, t.b, shown) + shown.first;
      BlendRows(out, reinterpret_cast<const std::uint8_t*>(a),
                reinterpret_cast<const std::uint8_t*>(b), bytes, t.w);
    } else {
      std::memcpy(out, a, bytes);
    }
  });
}

// Kept between calls while all four sizes match, so Region followed by Scale shares one look. A
// call with other sizes ends the earlier reference.
CrtLook& Scaler::Look(int width, int height, int dst_width, int dst_height) {
  if (!look_ || look_->source_width() != width || look_->source_height() != height ||
      look_->width() != dst_width || look_->height() != dst_height)
    look_ = std::make_unique<CrtLook>(width, height, dst_width, dst_height);
  return *look_;
}

namespace {

// The source pixels that changed: the changed rows, across every column
// that changed in any of them.
CrtRegion ChangedPixels(const Damage& changed) {
  // Row 2 with {10, 20} and row 5 with {40, 50} give columns 10 to 50 over rows 2 to 6, ends not
  // included.
  const Rows rows = changed.rows();
  CrtRegion region{0, rows.first, 0, rows.last};
  bool any = false;
  for (int y = rows.first; y < rows.last; ++y) {
    const Columns band = changed.row(y);
    if (band.empty()) continue;
    region.x0 = any ? std::min(region.x0, band.first) : band.first;
    region.x1 = any ? std::max(region.x1, band.last) : band.last;
    any = true;
  }
  return any ? region : CrtRegion{};
}

Rect RectOf(CrtRegion region) {
  return region.empty() ? Rect{}
                        : Rect{region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0};
}

}  // namespace

Rect Scaler::CrtRegion(int width, int height, int dst_width, int dst_height,
                       const Damage& changed) {
  if (width <= 0 || height <= 0 || dst_width <= 0 || dst_height <= 0) return {};
  return RectOf(Look(width, height, dst_width, dst_height).Reach(ChangedPixels(changed)));
}

Rect Scaler::CrtScale(const Source& src, std::uint8_t* dst, int dst_pitch, int dst_width,
                      int dst_height, const Damage& changed) {
  if (src.width <= 0 || src.height <= 0 || dst_width <= 0 || dst_height <= 0) return {};
  CrtLook& look = Look(src.width, src.height, dst_width, dst_height);
  // The type needs its namespace here, as the member function of the same name hides it.
  const machine::CrtRegion region = look.Reach(ChangedPixels(changed));
  if (region.empty()) return {};
  auto rgb = [&src](std::uint32_t pixel) {
    return Rgb{static_cast<std::uint8_t>(pixel >> src.red_shift),
               static_cast<std::uint8_t>(pixel >> src.green_shift),
               static_cast<std::uint8_t>(pixel >> src.blue_shift)};
  };
  std::array<Rgb, 256> palette{};
  CrtPicture picture;
  if (src.colours) {
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = rgb(src.colours[i]);
    picture = {static_cast<const std::uint8_t*>(src.pixels), src.width, src.height, palette};
  } else {
    // The changed rows as RGB; the others are as they were.
    rgb_.resize(static_cast<std::size_t>(src.width) * src.height * 3);
    // rgb_ keeps earlier rows between calls, so a source of a new size must come with all its rows
    // marked as changed.
    const Rows rows = changed.rows();
    const auto* pixels = static_cast<const std::uint32_t*>(src.pixels);
    for (std::size_t i = static_cast<std::size_t>(rows.first) * src.width;
         i < static_cast<std::size_t>(rows.last) * src.width; ++i) {
      const Rgb c = rgb(pixels[i]);
      rgb_[i * 3] = c.r;
      rgb_[i * 3 + 1] = c.g;
      rgb_[i * 3 + 2] = c.b;
    }
    picture = {rgb_.data(), src.width, src.height, {}};
  }
  // The bytes of red, green and blue, and the fourth (little-endian).
  const int red = src.red_shift / 8, green = src.green_shift / 8, blue = src.blue_shift / 8;
  // The four byte positions add up to 0 + 1 + 2 + 3 = 6, so the rest is the unused one: shifts 16,
  // 8 and 0 give bytes 2, 1 and 0, leaving 3. This needs three different shifts, each a multiple
  // of 8.
  const int fourth = 6 - red - green - blue;
  look.Draw(picture, dst, dst_pitch,
            {4, red, green, blue, fourth, static_cast<std::uint8_t>(src.alpha ? 0xFF : 0)}, region);
  return RectOf(region);
}

}  // namespace machine
