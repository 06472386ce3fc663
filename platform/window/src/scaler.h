// Scaling on the CPU. Sharp: the picture upscaled by whole numbers
// (nearest), then linearly to the destination size, in one pass; an output
// pixel that falls inside one source pixel is that pixel exactly. Crt: the
// VGA monitor's look (platform/crt_look.h). Output pixels are 32 bits with
// 8-bit channels in any order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render.h"
#include "platform/window.h"

namespace machine {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a picture of source_width x source_height pixels, shown at 4:3,
// sits in a window: centred; sharp and crt, the largest 4:3 rectangle; pixel-perfect,
// the largest picture at whole-number factors across and down whose shape is
// within a few percent of the nearest to 4:3 those factors reach (sharp when
// the window is smaller than the picture).
Rect PictureRect(int window_width, int window_height, int source_width, int source_height,
                 Scaling scaling);

// A window's first size on a desktop of this usable size: 960x720 when that
// fits 85 % of it, else the largest 4:3 size that does.
Rect StartSize(int usable_width, int usable_height);

// The size asked for (--window), or, when it does not fit the desktop's
// usable area, the largest 4:3 size that does.
Rect FitToDesktop(int width, int height, int usable_width, int usable_height);

// A picture of width x height 32-bit pixels or, with colours, of 8-bit
// indices into 256 such pixels; the pixels keep red, green and blue at these
// shifts, and alpha's bits are set.
struct Source {
  const void* pixels = nullptr;
  const std::uint32_t* colours = nullptr;
  int width = 0;
  int height = 0;
  int red_shift = 16, green_shift = 8, blue_shift = 0;
  std::uint32_t alpha = 0xFF000000;
};

// A band of columns, first included, last not.
struct Columns {
  int first = 0;
  int last = 0;
  bool empty() const { return first >= last; }
};

// What changed in a picture since it was last drawn: a band of columns in
// each row (one band covers all of a row's changes).
class Damage {
 public:
  // A picture of this size, unchanged.
  void Reset(int width, int height);
  void AddRows(Rows rows);  // every column of these rows
  void Add(int y, Columns columns);
  void Clear();
  // The rows with a change.
  Rows rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }
  Columns row(int y) const { return bands_[static_cast<std::size_t>(y)]; }

 private:
  int width_ = 0;
  std::vector<Columns> bands_;
  Rows rows_;
};

class CrtLook;

class Scaler {
 public:
  explicit Scaler(Scaling scaling = Scaling::kSharp);
  ~Scaler();
  Scaler(const Scaler&) = delete;
  Scaler& operator=(const Scaler&) = delete;

  // dst: dst_width x dst_height, pitch in bytes. Draws only the destination
  // pixels that show the source's changed pixels, and returns the rectangle
  // that holds them (empty when nothing changed).
  Rect Scale(const Source& src, std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height,
             const Damage& changed);
  // The rectangle that Scale would draw, of a width x height source.
  Rect Region(int width, int height, int dst_width, int dst_height, const Damage& changed);

 private:
  struct Tap {
    int x;       // target pixel
    int a, b;    // source pixels
    unsigned w;  // weight of b in 1/256
  };
  static std::vector<Tap> Taps(int source, int target);
  // Sets the taps up for these sizes.
  void Fit(int width, int height, int dst_width, int dst_height);
  // Calls draw(y, row tap, columns) for each destination row that shows a
  // change, and returns the rectangle that holds them.
  template <typename Draw>
  Rect ForEachChangedRow(const Damage& changed, Draw draw) const;
  // Source row y scaled across, at least the destination columns `wanted`;
  // kept while the next destination rows use it.
  const std::uint32_t* WideRow(const Source& src, int y, Columns wanted);
  // The destination columns that show the source columns.
  Columns Shown(Columns source) const;
  // The monitor's look: made for the sizes, and what it redraws.
  CrtLook& Look(int width, int height, int dst_width, int dst_height);
  Rect CrtRegion(int width, int height, int dst_width, int dst_height, const Damage& changed);
  Rect CrtScale(const Source& src, std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height,
                const Damage& changed);

  bool crt_;
  std::unique_ptr<CrtLook> look_;
  std::vector<std::uint8_t> rgb_;  // a picture of 32-bit pixels as RGB, for the look

  int width_ = 0, height_ = 0, dst_width_ = 0, dst_height_ = 0;
  std::vector<int> column_pixel_;   // the source pixel at each column
  std::vector<Tap> column_blends_;  // the columns that blend two
  // For each source column, the first destination column it is seen in and
  // one past the last.
  std::vector<int> first_shown_, end_shown_;
  int repeat_ = 0;  // a whole multiple wide: the multiple
  std::vector<Tap> rows_;
  // Two wide rows: a destination row blends source rows y and y + 1, which
  // have slots of their own by the parity of y.
  std::vector<std::uint32_t> wide_[2];
  int wide_y_[2] = {-1, -1};
  Columns wide_columns_[2];
};

}  // namespace machine
