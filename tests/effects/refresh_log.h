// A headless machine that logs its refreshes and lets a test look at every
// frame as it is shown; the extent of what a frame shows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/frontend.h"

namespace effects_test {

class RefreshLog : public machine::VirtualFrontend {
 public:
  struct Refresh {
    machine::WaitCause cause;
    bool frame_end;
    std::int64_t ns;
  };

  std::vector<Refresh> refreshes;
  // Called at each frame end with the frame's number, counted from 1.
  std::function<void(int)> on_frame;

  int Frames() const {
    return static_cast<int>(std::count_if(refreshes.begin(), refreshes.end(),
                                          [](const Refresh& r) { return r.frame_end; }));
  }

 protected:
  void OnRefresh(machine::WaitCause cause, bool frame_end) override {
    refreshes.push_back({cause, frame_end, NowNs()});
    if (frame_end && on_frame) on_frame(Frames());
  }
};

// A machine in its power-on state that logs to the returned frontend.
inline RefreshLog& InstallRefreshLog() {
  machine::ResetMachine();
  auto log = std::make_unique<RefreshLog>();
  RefreshLog& ref = *log;
  machine::InstallFrontend(std::move(log));
  return ref;
}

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

}  // namespace effects_test
