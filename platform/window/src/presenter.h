// The SDL window that puts a picture on the host's screen at 4:3,
// letterboxed, sharp: an integer upscale (nearest), then a smooth step to the
// window size. Accelerated, the renderer does it with two textures and
// presents on the host's vertical retrace; in software (a virtual display,
// where a software GL would cost far more) the Scaler draws straight into
// the window's surface.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render.h"
#include "scaler.h"

namespace machine {

class Presenter {
 public:
  // Creates the window; throws std::runtime_error with the reason.
  Presenter(const std::string& title, int width, int height, bool accelerated);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Makes the picture the one drawn from now on.
  void Upload(const Picture& picture);
  // Draws the picture and shows it; accelerated with vsync on, this blocks
  // until the host's next vertical retrace.
  void Present();
  void SetVsync(bool on);
  void ToggleFullscreen();

 private:
  void PresentAccelerated();
  void PresentSoftware();
  SDL_Texture* MakeTexture(Uint32 format, int access, int width, int height, SDL_ScaleMode mode);

  SDL_Window* window_ = nullptr;
  int width_ = 0;  // the picture's size
  int height_ = 0;

  // Accelerated.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* native_ = nullptr;  // the picture, one texel a pixel
  SDL_Texture* scaled_ = nullptr;  // the picture upscaled by whole numbers
  int scale_x_ = 0;
  int scale_y_ = 0;

  // Software.
  const Picture* picture_ = nullptr;
  std::vector<std::uint32_t> pixels_;  // the picture in the surface's format
  bool converted_ = false;
  Scaler scaler_;
  SDL_Surface* surface_ = nullptr;  // the surface the bars were cleared on
  int surface_width_ = 0;
  int surface_height_ = 0;
};

}  // namespace machine
