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

Presenter::Presenter(const std::string& title, int width, int height, bool accelerated) {
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) Fail("SDL_CreateWindow");
  if (!accelerated) return;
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
  if (renderer_) SDL_DestroyRenderer(renderer_);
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
  const bool resized = picture.width != width_ || picture.height != height_;
  width_ = picture.width;
  height_ = picture.height;
  if (!renderer_) {
    picture_ = &picture;
    converted_ = false;
    return;
  }
  if (!native_ || resized) {
    if (native_) SDL_DestroyTexture(native_);
    native_ = MakeTexture(SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, width_, height_,
                          SDL_ScaleModeNearest);
    scale_x_ = scale_y_ = 0;  // the upscaled texture no longer fits
  }
  SDL_UpdateTexture(native_, nullptr, picture.rgb.data(), width_ * 3);
}

void Presenter::Present() {
  if (renderer_)
    PresentAccelerated();
  else
    PresentSoftware();
}

void Presenter::PresentAccelerated() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (native_) {
    const SDL_Rect dst = FitFourByThree(width, height);
    const int sx = CeilDiv(dst.w, width_);
    const int sy = CeilDiv(dst.h, height_);
    if (sx != scale_x_ || sy != scale_y_) {
      if (scaled_) SDL_DestroyTexture(scaled_);
      scaled_ = MakeTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_ * sx,
                            height_ * sy, SDL_ScaleModeLinear);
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

void Presenter::PresentSoftware() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) Fail("SDL_GetWindowSurface");
  if (surface->format->BytesPerPixel != 4)
    throw std::runtime_error("the window's pixels are not 32 bits wide");
  const SDL_Rect dst = FitFourByThree(surface->w, surface->h);
  const bool new_surface =
      surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_;
  if (new_surface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    converted_ = false;
  }
  if (picture_ && !converted_) {
    pixels_.resize(static_cast<std::size_t>(width_) * height_);
    const std::uint8_t* rgb = picture_->rgb.data();
    const SDL_PixelFormat& f = *surface->format;
    for (std::size_t i = 0; i < pixels_.size(); ++i, rgb += 3)
      pixels_[i] = std::uint32_t{rgb[0]} << f.Rshift | std::uint32_t{rgb[1]} << f.Gshift |
                   std::uint32_t{rgb[2]} << f.Bshift | f.Amask;
    converted_ = true;
  }
  if (picture_ && dst.w > 0 && dst.h > 0) {
    SDL_LockSurface(surface);
    auto* origin = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(dst.y) * surface->pitch + dst.x * 4;
    scaler_.Scale(pixels_.data(), width_, height_, origin, surface->pitch, dst.w, dst.h);
    SDL_UnlockSurface(surface);
  }
  if (new_surface)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
}

void Presenter::SetVsync(bool on) {
  if (renderer_) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
}

void Presenter::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace machine
