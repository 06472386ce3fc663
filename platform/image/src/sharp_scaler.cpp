#include "platform/sharp_scaler.h"

#include <algorithm>
#include <cstring>

namespace machine {
namespace {

// Weights of 6 bits keep every product of a 10-bit value in 16 bits.
constexpr int kWeightBits = 6;
constexpr int kOne = 1 << kWeightBits;

// The enlargement: the smallest whole number that reaches the size.
std::int64_t Enlargement(int source, int size) {
  return std::max<std::int64_t>(1, (size + source - 1) / source);
}

}  // namespace

std::int64_t SharpSpan(int source, int size) { return source * Enlargement(source, size); }

std::vector<std::vector<AreaShare>> SharpAreaShares(int source, int size) {
  // Enlarged by k, the source spans source * k pixels; output pixel o covers
  // [o, o + 1) * span / size of them. In units of 1 / size of an enlarged
  // pixel everything is a whole number.
  const std::int64_t k = Enlargement(source, size);
  const std::int64_t span = source * k, unit = k * size;
  std::vector<std::vector<AreaShare>> shares(static_cast<std::size_t>(size));
  for (int o = 0; o < size; ++o) {
    const std::int64_t begin = o * span, end = (o + 1) * span;
    for (std::int64_t s = begin / unit; s * unit < end; ++s) {
      const std::int64_t covered = std::min(end, (s + 1) * unit) - std::max(begin, s * unit);
      shares[static_cast<std::size_t>(o)].push_back({static_cast<int>(s), covered});
    }
  }
  return shares;
}

std::vector<std::uint8_t> ScaleSharpRgb(std::span<const std::uint8_t> rgb, int source_width,
                                        int source_height, int width, int height) {
  const auto columns = SharpAreaShares(source_width, width);
  const auto rows = SharpAreaShares(source_height, height);
  // The weights of an output pixel sum to this area.
  const std::int64_t area = SharpSpan(source_width, width) * SharpSpan(source_height, height);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::int64_t sum[3] = {0, 0, 0};
      for (const AreaShare& row : rows[static_cast<std::size_t>(y)]) {
        for (const AreaShare& column : columns[static_cast<std::size_t>(x)]) {
          const std::size_t at =
              (static_cast<std::size_t>(row.source) * source_width + column.source) * 3;
          for (int c = 0; c < 3; ++c) sum[c] += row.covered * column.covered * rgb[at + c];
        }
      }
      for (int c = 0; c < 3; ++c)
        out[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<std::uint8_t>((2 * sum[c] + area) / (2 * area));
    }
  }
  return out;
}

SharpScaler::Axis SharpScaler::MakeAxis(int source, int size) {
  Axis axis;
  axis.size = size;
  const std::int64_t span = SharpSpan(source, size);
  std::vector<std::vector<std::uint16_t>> all;
  for (const std::vector<AreaShare>& shares : SharpAreaShares(source, size)) {
    std::vector<std::uint16_t> weights;
    int total = 0;
    for (const AreaShare& share : shares) {
      weights.push_back(static_cast<std::uint16_t>((share.covered * kOne + span / 2) / span));
      total += weights.back();
    }
    // Rounding's remainder goes to the largest share, so the weights sum to one.
    auto largest = std::max_element(weights.begin(), weights.end());
    *largest = static_cast<std::uint16_t>(*largest + kOne - total);
    // A share rounded to nothing at either end is dropped.
    int skip = 0;
    while (weights.size() > 1 && weights.front() == 0) {
      weights.erase(weights.begin());
      ++skip;
    }
    while (weights.size() > 1 && weights.back() == 0) weights.pop_back();
    axis.first.push_back(shares.front().source + skip);
    axis.taps = std::max(axis.taps, static_cast<int>(weights.size()));
    all.push_back(std::move(weights));
  }
  for (int o = 0; o < size; ++o) {
    std::vector<std::uint16_t>& weights = all[static_cast<std::size_t>(o)];
    // Padded taps read the last source pixel again, with no weight.
    const int room = source - axis.first[static_cast<std::size_t>(o)];
    if (room < axis.taps) {
      weights.insert(weights.begin(), static_cast<std::size_t>(axis.taps - room), 0);
      axis.first[static_cast<std::size_t>(o)] -= axis.taps - room;
    }
    weights.resize(static_cast<std::size_t>(axis.taps), 0);
    axis.weights.insert(axis.weights.end(), weights.begin(), weights.end());
  }
  return axis;
}

SharpScaler::SharpScaler(int source_width, int source_height, int width, int height)
    : source_width_(source_width),
      source_height_(source_height),
      columns_(MakeAxis(source_width, width)),
      rows_(MakeAxis(source_height, height)),
      across_(static_cast<std::size_t>(source_height) * width) {}

void SharpScaler::Scale(const std::uint16_t* source, std::uint8_t* out, int out_stride) const {
  const int width = columns_.size;
  const int taps_across = columns_.taps;
  // Each source row filtered across once; values keep their 10 bits.
  for (int y = 0; y < source_height_; ++y) {
    const std::uint16_t* in = source + static_cast<std::size_t>(y) * source_width_;
    std::uint16_t* row = across_.data() + static_cast<std::size_t>(y) * width;
    const std::uint16_t* w = columns_.weights.data();
    const int* first = columns_.first.data();
    if (taps_across == 2) {
      for (int x = 0; x < width; ++x) {
        const std::uint16_t* s = in + first[x];
        row[x] = static_cast<std::uint16_t>((w[2 * x] * s[0] + w[2 * x + 1] * s[1] + kOne / 2) >>
                                            kWeightBits);
      }
      continue;
    }
    for (int x = 0; x < width; ++x, w += taps_across) {
      const std::uint16_t* s = in + first[x];
      unsigned sum = kOne / 2;
      for (int i = 0; i < taps_across; ++i) sum += unsigned{w[i]} * s[i];
      row[x] = static_cast<std::uint16_t>(sum >> kWeightBits);
    }
  }
  // Then down, to bytes: the sums of 16-bit products fit 16 bits.
  constexpr int kDownShift = kWeightBits + kValueBits - 8;
  const int taps_down = rows_.taps;
  for (int y = 0; y < rows_.size; ++y) {
    const std::uint16_t* w = rows_.weights.data() + static_cast<std::size_t>(y) * taps_down;
    const std::uint16_t* top =
        across_.data() + static_cast<std::size_t>(rows_.first[static_cast<std::size_t>(y)]) * width;
    std::uint8_t* line = out + static_cast<std::size_t>(y) * out_stride;
    if (taps_down == 2) {
      const std::uint16_t w0 = w[0], w1 = w[1];
      const std::uint16_t* bottom = top + width;
      for (int x = 0; x < width; ++x)
        line[x] = static_cast<std::uint8_t>(
            static_cast<std::uint16_t>(w0 * top[x] + w1 * bottom[x] + (1 << (kDownShift - 1))) >>
            kDownShift);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      unsigned sum = 1 << (kDownShift - 1);
      for (int i = 0; i < taps_down; ++i) sum += unsigned{w[i]} * top[x + i * width];
      line[x] = static_cast<std::uint8_t>(sum >> kDownShift);
    }
  }
}

}  // namespace machine
