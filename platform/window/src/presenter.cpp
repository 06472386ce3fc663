#include "presenter.h"

#include <stdexcept>

namespace machine {
namespace {

// The picture's place in the window: the largest 4:3 rectangle, centred.
SDL_Rect FitFourByThree(int width, int height) {
  SDL_Rect r;
  if (std::int64_t{width} * 3 > std::int64_t{height} * 4) {
    r.h = height;
    r.w = (height * 4 + 1) / 3;
  } else {
    r.w = width;
    r.h = (width * 3 + 2) / 4;
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

int CeilDiv(int a, int b) { return a <= 0 ? 1 : (a + b - 1) / b; }

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

}  // namespace

Presenter::Presenter(const std::string& title, int width, int height) {
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) Fail("SDL_CreateWindow");
  renderer_ =
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) {
    SDL_DestroyWindow(window_);
    Fail("SDL_CreateRenderer");
  }
}

Presenter::~Presenter() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (native_) SDL_DestroyTexture(native_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

SDL_Texture* Presenter::MakeTexture(Uint32 format, int access, int width, int height,
                                    SDL_ScaleMode mode) {
  SDL_Texture* texture = SDL_CreateTexture(renderer_, format, access, width, height);
  if (!texture) Fail("SDL_CreateTexture");
  SDL_SetTextureScaleMode(texture, mode);
  return texture;
}

void Presenter::Upload(const Picture& picture) {
  if (!native_ || picture.width != native_width_ || picture.height != native_height_) {
    if (native_) SDL_DestroyTexture(native_);
    native_ = MakeTexture(SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, picture.width,
                          picture.height, SDL_ScaleModeNearest);
    native_width_ = picture.width;
    native_height_ = picture.height;
    scale_x_ = scale_y_ = 0;  // the upscaled texture no longer fits
  }
  SDL_UpdateTexture(native_, nullptr, picture.rgb.data(), picture.width * 3);
}

void Presenter::Present() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (native_) {
    const SDL_Rect dst = FitFourByThree(width, height);
    const int sx = CeilDiv(dst.w, native_width_);
    const int sy = CeilDiv(dst.h, native_height_);
    if (sx != scale_x_ || sy != scale_y_) {
      if (scaled_) SDL_DestroyTexture(scaled_);
      scaled_ = MakeTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, native_width_ * sx,
                            native_height_ * sy, SDL_ScaleModeLinear);
      scale_x_ = sx;
      scale_y_ = sy;
    }
    SDL_SetRenderTarget(renderer_, scaled_);
    SDL_RenderCopy(renderer_, native_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &dst);
  }
  SDL_RenderPresent(renderer_);
}

void Presenter::SetVsync(bool on) { SDL_RenderSetVSync(renderer_, on ? 1 : 0); }

void Presenter::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int Presenter::DisplayRefreshHz() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

}  // namespace machine
