// The SDL window and renderer that put a picture on the host's screen: a
// native-size texture, an integer upscale (nearest) to a second texture, and
// a smooth step from it to a 4:3 rectangle letterboxed in the window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/render.h"

namespace machine {

class Presenter {
 public:
  // Creates the window; throws std::runtime_error with the reason.
  Presenter(const std::string& title, int width, int height);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Makes the picture the one drawn from now on.
  void Upload(const Picture& picture);
  // Draws the picture into the back buffer and shows it (blocking for the
  // host's vertical retrace while vsync is on).
  void Present();
  void SetVsync(bool on);
  void ToggleFullscreen();
  // The host display's refresh rate in Hz, 0 when unknown.
  int DisplayRefreshHz() const;

 private:
  SDL_Texture* MakeTexture(Uint32 format, int access, int width, int height, SDL_ScaleMode mode);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* native_ = nullptr;  // the picture, one texel a pixel
  int native_width_ = 0;
  int native_height_ = 0;
  SDL_Texture* scaled_ = nullptr;  // the picture upscaled by whole numbers
  int scale_x_ = 0;
  int scale_y_ = 0;
};

}  // namespace machine
