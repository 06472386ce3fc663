#include "platform/crt_look.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

#include "crt_rows.h"

namespace machine {
namespace {

// The VGA's raster: 400 lines, the 200-line mode's each scanned twice.
constexpr int kRasterLines = 400;
// From this many device pixels a raster line, each line is a beam of its own.
constexpr int kFullPixelsPerLine = 3;
// The gaps between beams are gone at kGapsFrom device pixels a beam and
// full from kGapsFull: finer gaps would alias.
constexpr double kGapsFrom = 2, kGapsFull = 3;
constexpr double kGamma = 2.2;
// The spot across: a Gaussian's sigma in text mode's columns (720 across).
constexpr double kSpot = 0.5;
// The beam's height, a Gaussian's sigma in beam pitches, at black and at
// full brightness: a beam for each raster line, or one for each source row's
// two lines.
constexpr double kLineDark = 0.24, kLineBright = 0.42;
constexpr double kPairDark = 0.30, kPairBright = 0.46;
// The glow: this share of the light, spread with a sigma of kGlowLines
// raster lines, on a grid of cells about kGlowColumns x kGlowRows.
constexpr double kGlowShare = 0.04;
constexpr double kGlowLines = 5;
constexpr int kGlowColumns = 160, kGlowRows = 100;
// The aperture grille: triads across the picture, the fewest device pixels
// that show one, and how much of the light the stripes move.
constexpr int kTriads = 640;
constexpr int kLeastTriad = 4;
constexpr double kMaskDepth = 0.4;
// The picture's shape on the tube.
constexpr double kAspect = 4.0 / 3.0;

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double SmoothStep(double from, double to, double x) {
  const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A Gaussian of sigma, normalised, as the weights of offsets -radius..radius.
std::vector<float> Kernel(double sigma) {
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> weights;
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    weights.push_back(std::exp(-0.5 * i * i / (sigma * sigma)));
    sum += weights.back();
  }
  std::vector<float> kernel;
  for (double w : weights) kernel.push_back(static_cast<float>(w / sum));
  return kernel;
}

int Radius(const std::vector<float>& kernel) { return static_cast<int>(kernel.size() / 2); }

void Convolve(const float* in, std::ptrdiff_t step, const std::vector<float>& kernel, int n,
              float* out) {
  crt::Blur(in, step, kernel.data(), Radius(kernel), n, out);
}

const std::array<float, 256>& LinearTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(std::pow(i / 255.0, kGamma));
    return t;
  }();
  return table;
}

}  // namespace

CrtTier CrtTierFor(int source_height, int width, int height) {
  const int raster = source_height * std::max(1, kRasterLines / std::max(1, source_height));
  CrtTier tier;
  tier.beams = height >= kFullPixelsPerLine * raster ? raster : source_height;
  tier.strength = SmoothStep(kGapsFrom, kGapsFull, static_cast<double>(height) / tier.beams);
  const int triad = width / kTriads;
  tier.triad = triad >= kLeastTriad ? triad : 0;
  return tier;
}

struct CrtLook::Tables {
  // Across: output column x weighs `taps` pixels of the padded source row
  // from first[x] on.
  int taps = 0;
  int pad = 0;
  std::vector<int> first;
  std::vector<float> weights;
  // The weights for four columns at once where they repeat (crt::Spread).
  int period = 0;
  std::vector<float> quads;
  // Down: each output row's nearest beam and its terms.
  std::vector<crt::RowTerms> rows;
  std::vector<int> beam_row;  // the source row each beam shows
  // The glow grid: cells of cell_x x cell_y source pixels, kept with a
  // border of zeros as wide as the kernels' radii; for each output column
  // the padded grid column at its left and the share of the next.
  int cell_x = 1, cell_y = 1, grid_width = 0, grid_height = 0;
  std::vector<float> blur_across, blur_down;
  int padded_width = 0, padded_height = 0;
  std::vector<int> glow_column;
  std::vector<float> glow_share;
  // The grille's gain for each output column's three components; empty
  // without one.
  std::vector<float> mask;
  // How far, in source pixels, a source pixel's light reaches.
  int reach_x = 0, reach_y = 0;
};

// The most floats of the spread's quads: kept in the first level's cache.
constexpr int kMostQuadFloats = 4096;
// Rows of output components have a vector's room past their end.
constexpr int kRowSlack = 16;

// Four floats: a pixel's red, green, blue and a spare.
typedef float Four __attribute__((vector_size(16)));

struct CrtLook::Frame {
  std::array<float, 256 * 4> colours{};  // the palette in linear light
  std::vector<float> line;               // a source row, 4 floats a pixel, padded
  std::array<std::vector<float>, 4> across;
  std::array<int, 4> across_row{};
  std::vector<float> zeros;
  std::vector<float> grid, scratch;  // the glow's cells, 3 floats each
  std::array<std::vector<float>, 2> glow;
  std::array<int, 2> glow_row{};
  std::vector<std::uint8_t> bytes;
};

CrtParameters CrtParametersFor(int source_width, int source_height, int width, int height) {
  CrtParameters p;
  p.tier = CrtTierFor(source_height, width, height);
  const int scan = std::max(1, kRasterLines / source_height);
  // Across: each source pixel a box of light, blurred by the spot and
  // taken over the output pixel's width.
  const double pixel = static_cast<double>(source_width) / width;
  const double spot = kSpot * source_width / kTextPixelWidth;
  p.sigma = std::sqrt(spot * spot + pixel * pixel / 12);
  p.reach = static_cast<int>(std::ceil(3 * p.sigma));
  p.taps = 2 * p.reach + 2;
  const bool pairs = p.tier.beams < source_height * scan;
  p.dark = pairs ? kPairDark : kLineDark;
  p.bright = pairs ? kPairBright : kLineBright;
  // The glow's grid: kGlowLines raster lines down, as long across.
  p.cell_x = std::max(1, source_width / kGlowColumns);
  p.cell_y = std::max(1, source_height / kGlowRows);
  p.grid_width = (source_width + p.cell_x - 1) / p.cell_x;
  p.grid_height = (source_height + p.cell_y - 1) / p.cell_y;
  p.glow_across = Kernel(kGlowLines / kRasterLines / kAspect * source_width / p.cell_x);
  p.glow_down = Kernel(kGlowLines / (p.cell_y * scan));
  return p;
}

CrtLook::CrtLook(int source_width, int source_height, int width, int height)
    : source_width_(source_width),
      source_height_(source_height),
      width_(width),
      height_(height),
      tier_(CrtTierFor(source_height, width, height)),
      tables_(std::make_unique<Tables>()),
      frame_(std::make_unique<Frame>()) {
  Tables& t = *tables_;
  const CrtParameters look = CrtParametersFor(source_width, source_height, width, height);
  const double pixel = static_cast<double>(source_width) / width;
  const double sigma = look.sigma;
  const int reach = look.reach;
  t.taps = look.taps;
  t.pad = t.taps;
  for (int x = 0; x < width; ++x) {
    const double at = (x + 0.5) * pixel;
    const int first = static_cast<int>(std::floor(at)) - reach;
    t.first.push_back(first + t.pad);
    for (int j = 0; j < t.taps; ++j) {
      const int i = first + j;
      t.weights.push_back(static_cast<float>(Phi((at - i) / sigma) - Phi((at - i - 1) / sigma)));
    }
  }
  // Where the columns' weights repeat exactly every period columns, and the
  // period's quads are few, the quads.
  const int period = width / std::gcd(width, source_width);
  auto repeats = [&] {
    for (std::size_t i = static_cast<std::size_t>(period) * t.taps; i < t.weights.size(); ++i)
      if (t.weights[i] != t.weights[i - static_cast<std::size_t>(period) * t.taps]) return false;
    return true;
  };
  if (period * t.taps * 16 <= kMostQuadFloats && repeats()) {
    t.period = period;
    for (int p = 0; p < period; ++p)
      for (int j = 0; j < t.taps; ++j)
        for (int q = 0; q < 4; ++q)
          t.quads.insert(t.quads.end(), 4,
                         t.weights[static_cast<std::size_t>((p + q) % period * t.taps + j)]);
  }
  t.weights.resize(t.weights.size() + crt::kWeightSlack);
  // Down: each beam's light over the output pixel's height, a blend of the
  // beam at black and at full brightness by its value; where the gaps fade,
  // partly a box as tall as the beam's pitch.
  const double dark = look.dark, bright = look.bright;
  const double h = tier_.beams / static_cast<double>(height);  // an output row, in beams
  const double s = tier_.strength;
  for (int b = 0; b < tier_.beams; ++b)
    t.beam_row.push_back(
        static_cast<int>(static_cast<std::int64_t>(b) * source_height / tier_.beams));
  t.cell_x = look.cell_x;
  t.cell_y = look.cell_y;
  t.grid_width = look.grid_width;
  t.grid_height = look.grid_height;
  t.blur_across = look.glow_across;
  t.blur_down = look.glow_down;
  t.padded_width = t.grid_width + 2 * Radius(t.blur_across) + 2;
  t.padded_height = t.grid_height + 2 * Radius(t.blur_down);
  for (int y = 0; y < height; ++y) {
    crt::RowTerms row;
    const double u = (y + 0.5) * h;
    row.beam = static_cast<int>(std::floor(u));
    const double centre = u - row.beam - 0.5;
    for (int k = 0; k < 3; ++k) {
      const double d = centre - (k - 1);
      auto gauss = [&](double sigma_beam) {
        return (Phi((d + h / 2) / sigma_beam) - Phi((d - h / 2) / sigma_beam)) / h;
      };
      const double box = std::max(0.0, std::min(d + h / 2, 0.5) - std::max(d - h / 2, -0.5)) / h;
      const double at_dark = s * gauss(dark) + (1 - s) * box;
      const double at_bright = s * gauss(bright) + (1 - s) * box;
      row.a[k] = static_cast<float>((1 - kGlowShare) * at_dark);
      row.c[k] = static_cast<float>((1 - kGlowShare) * (at_bright - at_dark));
    }
    // The glow grid's row above the pixel's centre (-1: above the grid).
    const double g = (y + 0.5) / height * source_height / t.cell_y - 0.5;
    row.glow = static_cast<int>(std::floor(g));
    row.glow_share = static_cast<float>(g - row.glow);
    t.rows.push_back(row);
  }
  for (int x = 0; x < width; ++x) {
    const double g = (x + 0.5) / width * source_width / t.cell_x - 0.5;
    const int column = static_cast<int>(std::floor(g));
    t.glow_column.push_back(column + 1 + Radius(t.blur_across));
    t.glow_share.push_back(static_cast<float>(g - column));
  }
  // The grille: red, green and blue stripes of a third of a triad each; a
  // pixel gains by the share of its own colour's stripe it covers, and the
  // gains of a triad average one.
  if (tier_.triad) {
    t.mask.resize(static_cast<std::size_t>(width) * 3 + kRowSlack);
    const double stripe = tier_.triad / 3.0;
    for (int x = 0; x < width; ++x) {
      const int k = x % tier_.triad;
      for (int c = 0; c < 3; ++c) {
        const double covered =
            std::max(0.0, std::min(k + 1.0, (c + 1) * stripe) - std::max(k + 0.0, c * stripe));
        t.mask[static_cast<std::size_t>(x) * 3 + c] =
            static_cast<float>(1 - kMaskDepth + kMaskDepth * 3 * covered);
      }
    }
  }
  t.reach_x = reach + 1 + t.cell_x * (Radius(t.blur_across) + 2);
  t.reach_y = 2 + t.cell_y * (Radius(t.blur_down) + 2);

  Frame& f = *frame_;
  const std::size_t row = static_cast<std::size_t>(width) * 3 + kRowSlack;
  f.line.assign(static_cast<std::size_t>(source_width + 2 * t.pad + crt::kLineSlack) * 4, 0.0f);
  for (auto& across : f.across) across.resize(row);
  f.zeros.assign(row, 0.0f);
  for (auto& glow : f.glow) glow.resize(row);
  const std::size_t cells = static_cast<std::size_t>(t.padded_width) * t.padded_height * 3;
  f.grid.assign(cells, 0.0f);
  f.scratch.assign(cells, 0.0f);
  f.bytes.resize(row);
}

CrtLook::~CrtLook() = default;

CrtRegion CrtLook::Reach(CrtRegion source) const {
  if (source.empty()) return {};
  const Tables& t = *tables_;
  auto across = [&](int x) {
    return static_cast<int>(static_cast<std::int64_t>(std::clamp(x, 0, source_width_)) * width_ /
                            source_width_);
  };
  auto down = [&](int y) {
    return static_cast<int>(static_cast<std::int64_t>(std::clamp(y, 0, source_height_)) * height_ /
                            source_height_);
  };
  return {across(source.x0 - t.reach_x), down(source.y0 - t.reach_y),
          std::min(width_, across(source.x1 + t.reach_x) + 1),
          std::min(height_, down(source.y1 + t.reach_y) + 1)};
}

void CrtLook::Draw(const CrtPicture& picture, std::uint8_t* out, std::ptrdiff_t stride,
                   const CrtLayout& layout, CrtRegion region) {
  region = {std::max(region.x0, 0), std::max(region.y0, 0), std::min(region.x1, width_),
            std::min(region.y1, height_)};
  if (region.empty()) return;
  const Tables& t = *tables_;
  Frame& f = *frame_;
  const auto& linear = LinearTable();
  const bool indexed = !picture.palette.empty();
  if (indexed) {
    for (std::size_t i = 0; i < 256; ++i) {
      const Rgb c = i < picture.palette.size() ? picture.palette[i] : Rgb{0, 0, 0};
      f.colours[i * 4] = linear[c.r];
      f.colours[i * 4 + 1] = linear[c.g];
      f.colours[i * 4 + 2] = linear[c.b];
    }
  }
  // Source row y in linear light, 4 floats a pixel, into f.line's middle.
  auto decode = [&](int y) {
    float* line = f.line.data() + static_cast<std::size_t>(t.pad) * 4;
    const std::uint8_t* in =
        picture.pixels + static_cast<std::size_t>(y) * source_width_ * (indexed ? 1 : 3);
    const int n = source_width_;
    if (indexed) {
      const float* colours = f.colours.data();
      for (int x = 0; x < n; ++x)
        std::memcpy(line + x * 4, colours + std::size_t{in[x]} * 4, 4 * sizeof(float));
    } else {
      for (int x = 0; x < n; ++x, in += 3) {
        line[x * 4] = linear[in[0]];
        line[x * 4 + 1] = linear[in[1]];
        line[x * 4 + 2] = linear[in[2]];
      }
    }
    return line;
  };

  // The glow: the cells' light, blurred across and down.
  const int across_radius = Radius(t.blur_across), down_radius = Radius(t.blur_down);
  const std::ptrdiff_t grid_row = static_cast<std::ptrdiff_t>(t.padded_width) * 3;
  auto cell_row = [&](std::vector<float>& cells, int gy) {
    return cells.data() + (gy + down_radius) * grid_row + (across_radius + 1) * 3;
  };
  const float cell_weight = static_cast<float>(kGlowShare / (t.cell_x * t.cell_y));
  for (int gy = 0; gy < t.grid_height; ++gy) {
    float* cells = cell_row(f.grid, gy);
    for (int gx = 0; gx < t.grid_width; ++gx) {
      Four sum = {0, 0, 0, 0};
      const int x0 = gx * t.cell_x, x1 = std::min(source_width_, x0 + t.cell_x);
      for (int y = gy * t.cell_y; y < std::min(source_height_, (gy + 1) * t.cell_y); ++y) {
        const std::uint8_t* in =
            picture.pixels + static_cast<std::size_t>(y) * source_width_ * (indexed ? 1 : 3);
        if (indexed) {
          for (int x = x0; x < x1; ++x) {
            Four colour;
            std::memcpy(&colour, &f.colours[std::size_t{in[x]} * 4], sizeof colour);
            sum += colour;
          }
        } else {
          for (int x = x0; x < x1; ++x)
            sum += Four{linear[in[x * 3]], linear[in[x * 3 + 1]], linear[in[x * 3 + 2]], 0};
        }
      }
      for (int c = 0; c < 3; ++c) cells[gx * 3 + c] = cell_weight * sum[c];
    }
  }
  for (int gy = 0; gy < t.grid_height; ++gy)
    Convolve(cell_row(f.grid, gy), 3, t.blur_across, t.grid_width * 3, cell_row(f.scratch, gy));
  for (int gy = 0; gy < t.grid_height; ++gy)
    Convolve(cell_row(f.scratch, gy), grid_row, t.blur_down, t.grid_width * 3,
             cell_row(f.grid, gy));

  f.across_row.fill(-1);
  f.glow_row.fill(-2);
  // The source row of a beam across the region's columns, in linear light.
  auto across = [&](int beam) -> const float* {
    if (beam < 0 || beam >= tier_.beams) return f.zeros.data();
    const int r = t.beam_row[static_cast<std::size_t>(beam)];
    std::vector<float>& row = f.across[static_cast<std::size_t>(r & 3)];
    int& cached = f.across_row[static_cast<std::size_t>(r & 3)];
    if (cached == r) return row.data();
    cached = r;
    crt::Across(decode(r) - static_cast<std::size_t>(t.pad) * 4,
                {t.first.data(), t.weights.data(), t.taps, t.period, t.quads.data()}, region.x0,
                region.x1, row.data());
    return row.data();
  };
  // Glow grid row g at the region's columns (zeros outside the grid).
  auto glow = [&](int g) -> const float* {
    if (g < 0 || g >= t.grid_height) return f.zeros.data();
    std::vector<float>& row = f.glow[static_cast<std::size_t>(g & 1)];
    int& cached = f.glow_row[static_cast<std::size_t>(g & 1)];
    if (cached == g) return row.data();
    cached = g;
    crt::Mix(cell_row(f.grid, g) - (across_radius + 1) * 3, t.glow_column.data(),
             t.glow_share.data(), region.x0, region.x1, row.data());
    return row.data();
  };

  const bool packed =
      layout.bytes_per_pixel == 3 && layout.red == 0 && layout.green == 1 && layout.blue == 2;
  for (int y = region.y0; y < region.y1; ++y) {
    const crt::RowTerms& terms = t.rows[static_cast<std::size_t>(y)];
    const crt::RowInputs inputs{
        {across(terms.beam - 1), across(terms.beam), across(terms.beam + 1)},
        {glow(terms.glow), glow(terms.glow + 1)},
        t.mask.empty() ? nullptr : t.mask.data()};
    std::uint8_t* line = out + y * stride;
    std::uint8_t* bytes = packed ? line : f.bytes.data();
    crt::Down(terms, inputs, region.x0 * 3, region.x1 * 3, bytes);
    if (packed) continue;
    if (layout.bytes_per_pixel == 4) {
      crt::Pack(bytes + region.x0 * 3, region.x1 - region.x0,
                {layout.red, layout.green, layout.blue, layout.fourth, layout.fourth_value},
                line + region.x0 * 4);
      continue;
    }
    for (int x = region.x0; x < region.x1; ++x) {
      std::uint8_t* pixel = line + x * 3;
      const std::uint8_t* rgb = bytes + x * 3;
      pixel[layout.red] = rgb[0];
      pixel[layout.green] = rgb[1];
      pixel[layout.blue] = rgb[2];
    }
  }
}

std::vector<std::uint8_t> RenderCrt(const CrtPicture& picture, int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  CrtLook look(picture.width, picture.height, width, height);
  look.Draw(picture, rgb.data(), static_cast<std::ptrdiff_t>(width) * 3, CrtLayout{});
  return rgb;
}

}  // namespace machine
