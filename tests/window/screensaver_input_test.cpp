// A screensaver's window ends on any key or click, and on a pointer that
// moves beyond a few pixels of where it first was.
#include "screensaver_input.h"

#include <gtest/gtest.h>

namespace {

SDL_Event Event(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

SDL_Event Motion(int x, int y) {
  SDL_Event event = Event(SDL_MOUSEMOTION);
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

TEST(ScreensaverInputTest, EndsOnAKeyAClickOrAPointerThatMoves) {
  for (const Uint32 type : {SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL}) {
    machine::ScreensaverInput input;
    EXPECT_TRUE(input.Ends(Event(type))) << type;
  }
  machine::ScreensaverInput input;
  EXPECT_FALSE(input.Ends(Event(SDL_WINDOWEVENT)));
  EXPECT_FALSE(input.Ends(Event(SDL_KEYUP)));
  // The window appears under the pointer; a desk that shakes moves it a
  // little.
  EXPECT_FALSE(input.Ends(Motion(100, 100)));
  EXPECT_FALSE(input.Ends(Motion(104, 97)));
  EXPECT_FALSE(input.Ends(Motion(96, 104)));
  EXPECT_TRUE(input.Ends(Motion(100, 105)));
  EXPECT_TRUE(input.Ends(Motion(95, 100)));
}

}  // namespace
