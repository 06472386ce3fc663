// A screensaver's end: any key, any click, or the pointer moved beyond a few
// pixels of where the window first saw it (a window that appears under a
// still pointer gets a motion event of its own).
#pragma once

#include <SDL.h>

namespace machine {

class ScreensaverInput {
 public:
  // Whether the event ends the screensaver.
  bool Ends(const SDL_Event& event);

 private:
  bool seen_ = false;  // the pointer's first place
  int x_ = 0, y_ = 0;
};

}  // namespace machine
