#include "screensaver_input.h"

#include <cstdlib>

namespace machine {
namespace {

// A pointer that moves no further than this is a shaking desk.
constexpr int kStillPixels = 4;

}  // namespace

bool ScreensaverInput::Ends(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
      return true;
    case SDL_MOUSEMOTION:
      if (!seen_) {
        seen_ = true;
        x_ = event.motion.x;
        y_ = event.motion.y;
      }
      return std::abs(event.motion.x - x_) > kStillPixels ||
             std::abs(event.motion.y - y_) > kStillPixels;
    default:
      return false;
  }
}

}  // namespace machine
