// The extent of what a frame shows.
#pragma once

#include <algorithm>
#include <cstdint>

namespace test_support {

// The smallest rectangle holding every non-zero pixel of a page; count 0 when
// the page is all zero.
struct PixelBox {
  int left = 320, top = 200, right = -1, bottom = -1, count = 0;
};

inline PixelBox NonZeroBox(const std::uint8_t* page) {
  PixelBox box;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (page[y * 320 + x] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  }
  return box;
}

}  // namespace test_support
