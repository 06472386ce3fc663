#include <SDL.h>

#include "platform/window.h"

namespace machine {

bool ShowMessageBox(const std::string& title, const std::string& text, bool error) {
  // Needs no initialised video: the box is a window of its own.
  return SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION,
                                  title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace machine
