/*
 * Keeps a copy of the machine's current picture, compares each upload with it to find what
 * changed, and brings the window up to date at the next present. The constructor settles on one of
 * three ways to draw: OpenGL for the monitor's look, an SDL renderer, or the window's own surface.
 * Both Uploads write the copy and record differing pixels in changed_; Present hands over to the
 * chosen way, which draws from the copy and clears changed_. Whatever replaces a texture or
 * surface must mark all rows again, because the new one holds nothing of the picture. The
 * pointer's hiding runs apart from this, on SDL's millisecond clock.
 */
#include "presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "gl_functions.h"
#include "platform/messages.h"

namespace machine {
namespace {

// Rounds up, and gives at least 1 so that an empty area still yields a usable factor: 1440 over
// 320 is 5, 0 over 320 is 1.
int CeilDiv(int a, int b) { return a <= 0 ? 1 : (a + b - 1) / b; }

// SDL's software renderer, or OpenGL on a software rasterizer: their
// scaling costs far more than the CPU scaler's.
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  const std::string name = info.name;
  // The prefix test takes in the OpenGL ES renderers too, whose names also start with "opengl".
  // Other accelerated renderers count as hardware.
  if (name.rfind("opengl", 0) != 0) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* text = get ? get(GL_RENDERER) : nullptr;
  // Without glGetString or a renderer text the answer is false, so the renderer's own scaling is
  // used.
  return text && IsSoftwareRasterizer(reinterpret_cast<const char*>(text));
}

// Does not return, so callers use the handle they just checked without another branch.
[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

}  // namespace

Presenter::Presenter(const WindowOptions& options, int width, int height, bool accelerated,
                     const void* foreign)
    : foreign_(foreign != nullptr), scaling_(options.scaling), scaler_(options.scaling) {
  // The GPU draws the monitor's look where it can; OpenGL in software only
  // when asked for by name.
  const char* named = std::getenv("SDL_RENDER_DRIVER");
  const std::string_view driver = named ? named : "";
  // With any other driver named, the look is left to the Scaler, and the window is created without
  // the OpenGL flag.
  const bool gpu_look = accelerated && !foreign_ && scaling_ == Scaling::kCrt &&
                        (driver.empty() || driver == "opengl");
  if (foreign_) {
    window_ = SDL_CreateWindowFrom(foreign);
    if (!window_) Fail("SDL_CreateWindowFrom");
    // Sends a foreign window past the renderer to the surface setup below.
    accelerated = false;
  } else {
    // The OpenGL flag has to be given at creation for a context to be made later. With high DPI
    // allowed the drawable can have more pixels than the window's size, which is why each present
    // asks for the output size.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
                         (gpu_look ? SDL_WINDOW_OPENGL : 0);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) Fail("SDL_CreateWindow");
  }
  const WindowIcon& icon = options.icon;
  // The byte count must match the size exactly, as SDL is given only a pointer and a pitch: 32x32
  // needs 4096 bytes. An icon that doesn't fit, or a surface that can't be made, leaves the
  // default icon.
  if (!foreign_ && icon.width > 0 && icon.height > 0 &&
      icon.rgba.size() == static_cast<std::size_t>(icon.width) * icon.height * 4) {
    // SDL copies the pixels; it only reads them here.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                           icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
      SDL_SetWindowIcon(window_, surface);
      SDL_FreeSurface(surface);
    }
  }
  if (gpu_look) {
    std::string why;
    crt_gpu_ = CrtGpu::Create(window_, !driver.empty(), &why);
    if (crt_gpu_) {
      // The picture's colours as RGBA bytes, as the GPU takes them.
      red_shift_ = 0;
      green_shift_ = 8;
      blue_shift_ = 16;
      alpha_ = 0xFF000000;
      // Returning here leaves renderer_ null and the window's surface untouched; Present then
      // finds crt_gpu_ first.
      return;
    }
    // Told only when asked for: elsewhere the CPU draws it as it would
    // without a GPU.
    if (!driver.empty())
      Warn("SDL_RENDER_DRIVER=opengl", "the monitor's look is drawn on the CPU: " + why);
  }
  if (accelerated) {
    // Render targets are asked for because PresentAccelerated draws the whole-number upscale into
    // scaled_.
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // The destructor does not run when the constructor throws, so the window is destroyed by hand
    // here and below.
    if (!renderer_) {
      SDL_DestroyWindow(window_);
      Fail("SDL_CreateRenderer");
    }
    cpu_scaled_ = RendersInSoftware(renderer_);
    return;  // the textures are ARGB8888
  }
  // A resized window gets a new surface with the same pixel format.
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // The kept pixels and the Scaler's output are 32 bits each, so no other surface depth can be
  // drawn to.
  if (!surface || surface->format->BytesPerPixel != 4) {
    const std::string reason = surface ? "the window's pixels are not 32 bits wide"
                                       : std::string("SDL_GetWindowSurface: ") + SDL_GetError();
    SDL_DestroyWindow(window_);
    throw std::runtime_error(reason);
  }
  // Pack then yields the surface's own format and nothing is converted when drawing. Amask is 0 on
  // a surface without alpha, which leaves those bits clear.
  red_shift_ = surface->format->Rshift;
  green_shift_ = surface->format->Gshift;
  blue_shift_ = surface->format->Bshift;
  alpha_ = surface->format->Amask;
}

bool Presenter::DefaultRendererIsSoftware() {
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (!window) return false;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  // No renderer at all counts as software, while failing to get even a window counts as not
  // software.
  const bool software = !renderer || RendersInSoftware(renderer);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return software;
}

Presenter::~Presenter() {
  // As a member, crt_gpu_ would otherwise outlive this body and so the window it was created on.
  // Textures likewise go before their renderer, and the renderer before its window.
  crt_gpu_.reset();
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
  // Opaque: an ARGB texture would blend by default, at a cost per pixel.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  return texture;
}

bool Presenter::Resize(int width, int height, bool indexed) {
  // Returning false keeps the copy, so uploads of the same size and kind are compared with what is
  // already there.
  if (width == width_ && height == height_ && indexed == indexed_) return false;
  width_ = width;
  height_ = height;
  indexed_ = indexed;
  const std::size_t size = static_cast<std::size_t>(width) * height;
  // Only the buffer of the current kind has a size; the other is emptied. The zeros are not the
  // old picture, so the caller has to supply every row after a true result.
  pixels_.assign(indexed ? 0 : size, 0);
  indices_.assign(indexed ? size : 0, 0);
  row_.resize(static_cast<std::size_t>(width));
  changed_.Reset(width, height);
  MarkChanged({0, height});
  whole_ = true;  // the picture's place may move
  return true;
}

// Also makes the running Upload return true. The present functions call changed_.AddRows directly
// instead, since there the picture is the same and only has to be drawn again.
void Presenter::MarkChanged(Rows rows) {
  uploaded_rows_ = true;
  changed_.AddRows(rows);
}

template <typename Pixel>
void Presenter::UpdateRow(int y, Pixel* shown, const Pixel* row) {
  const std::size_t n = static_cast<std::size_t>(width_);
  // This check also guarantees a differing pixel, which is what stops the two loops below without
  // a bounds test.
  if (std::memcmp(shown, row, n * sizeof(Pixel)) == 0) return;
  std::size_t first = 0, last = n;
  while (shown[first] == row[first]) ++first;
  while (shown[last - 1] == row[last - 1]) --last;
  // The range is half open: if only columns 10 to 14 differ, first is 10 and last is 15, and five
  // pixels are copied and marked.
  std::memcpy(shown + first, row + first, (last - first) * sizeof(Pixel));
  uploaded_rows_ = true;
  changed_.Add(y, {static_cast<int>(first), static_cast<int>(last)});
}

// With the default shifts the bytes 12 34 56 (hex) become FF123456; with those set for the GPU
// they become FF563412. Reads three bytes in a row, so a palette entry must hold its green and
// blue right after its red.
std::uint32_t Presenter::Pack(const std::uint8_t* rgb) const {
  return std::uint32_t{rgb[0]} << red_shift_ | std::uint32_t{rgb[1]} << green_shift_ |
         std::uint32_t{rgb[2]} << blue_shift_ | alpha_;
}

bool Presenter::Upload(const Picture& picture, Rows rows) {
  // Cleared before Resize, which may set it: a new size has to count as a change even if every row
  // then compares equal.
  uploaded_rows_ = false;
  if (Resize(picture.width, picture.height, false)) rows = {0, height_};
  // `rgb` starts at the first row to read and advances with the pixels, so the rows must lie
  // within the picture and be taken in order.
  const std::uint8_t* rgb = picture.rgb.data() + static_cast<std::size_t>(rows.first) * width_ * 3;
  for (int y = rows.first; y < rows.last; ++y) {
    for (std::uint32_t& pixel : row_) {
      pixel = Pack(rgb);
      rgb += 3;
    }
    UpdateRow(y, &pixels_[static_cast<std::size_t>(y) * width_], row_.data());
  }
  return uploaded_rows_;
}

bool Presenter::Upload(const std::uint8_t* pixels, const Dac& dac) {
  uploaded_rows_ = false;
  Resize(kScreenWidth, kScreenHeight, true);
  const Palette palette = ExpandDac(dac);
  std::array<std::uint32_t, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Pack(&palette[i].r);
  // The indices may be the same and still look different, so a changed colour marks every row. The
  // index copy stays as it is, and a palette fade converts no pixels here.
  if (colours != colours_) {
    colours_ = colours;
    MarkChanged({0, height_});
  }
  for (int y = 0; y < kScreenHeight; ++y)
    UpdateRow(y, &indices_[static_cast<std::size_t>(y) * kScreenWidth], pixels + y * kScreenWidth);
  return uploaded_rows_;
}

Source Presenter::PictureSource() const {
  // The pointers lead into this object's buffers and hold only until the next upload. A null
  // colour table tells the Scaler that the pixels are already 32-bit.
  return {indexed_ ? static_cast<const void*>(indices_.data()) : pixels_.data(),
          indexed_ ? colours_.data() : nullptr,
          width_,
          height_,
          red_shift_,
          green_shift_,
          blue_shift_,
          alpha_};
}

const std::uint32_t* Presenter::RowPixels(Rows rows) {
  const std::size_t start = static_cast<std::size_t>(rows.first) * width_;
  if (indexed_) {
    // For an indexed picture pixels_ is only scratch space, left empty by Resize. Just the rows
    // asked for are converted; the others may hold older colours.
    pixels_.resize(indices_.size());
    const std::size_t end = static_cast<std::size_t>(rows.last) * width_;
    for (std::size_t i = start; i < end; ++i) pixels_[i] = colours_[indices_[i]];
  }
  return &pixels_[start];
}

void Presenter::Present() {
  if (crt_gpu_)
    PresentGpu();
  else if (renderer_)
    PresentAccelerated();
  else
    PresentSoftware();
}

void Presenter::PresentAccelerated() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // The whole frame is composed anew each time, since a renderer's back buffer is not kept across
  // presents. Only the texture upload is limited to what changed.
  SDL_RenderClear(renderer_);
  if (width_ > 0 && (cpu_scaled_ || scaling_ == Scaling::kCrt)) {
    DrawCpuScaled(width, height);
  } else if (width_ > 0) {
    int texture_width = 0, texture_height = 0;
    if (native_) SDL_QueryTexture(native_, nullptr, nullptr, &texture_width, &texture_height);
    if (texture_width != width_ || texture_height != height_) {
      if (native_) SDL_DestroyTexture(native_);
      native_ = MakeTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_, height_,
                            SDL_ScaleModeNearest);
      // The factors alone would not show it: across 1000 pixels, pictures 640 and 720 wide both
      // get a factor of 2.
      scale_x_ = scale_y_ = 0;  // the upscaled texture no longer fits
      changed_.AddRows({0, height_});
    }
    if (!changed_.empty()) {
      const Rows changed = changed_.rows();
      const SDL_Rect rows{0, changed.first, width_, changed.last - changed.first};
      SDL_UpdateTexture(native_, &rows, RowPixels(changed), width_ * 4);
      changed_.Clear();
    }
    const Rect fit = Fit(width, height);
    const SDL_Rect dst{fit.x, fit.y, fit.w, fit.h};
    // Rounding up means the smooth step only ever shrinks. A 320x200 picture shown at 1440x1080
    // gets factors 5 and 6, is enlarged to 1600x1200 with hard edges, and is then reduced
    // linearly.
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
    // Back to the window before the second copy, which reads the texture that was the target until
    // now.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &dst);
  }
  SDL_RenderPresent(renderer_);
  whole_ = false;
}

void Presenter::PresentGpu() {
  if (!changed_.empty() && width_ > 0) {
    // The colours were packed as RGBA bytes for this path, so the table can be passed as plain
    // bytes.
    crt_gpu_->Upload(indexed_ ? static_cast<const void*>(indices_.data()) : pixels_.data(),
                     indexed_ ? reinterpret_cast<const std::uint8_t*>(colours_.data()) : nullptr,
                     width_, height_, changed_.rows());
    changed_.Clear();
  }
  int width = 0, height = 0;
  crt_gpu_->DrawableSize(&width, &height);
  // Drawn even when nothing was uploaded; the rectangle is empty until there is a picture.
  crt_gpu_->Present(width_ > 0 ? Fit(width, height) : Rect{});
  whole_ = false;
}

// The picture scaled on the CPU straight into a texture of the size it is
// shown at, which the renderer copies one to one. Only the changed region is
// locked and drawn: the renderers keep a streaming texture's pixels between
// locks (the software one draws from them, OpenGL uploads the locked part).
void Presenter::DrawCpuScaled(int width, int height) {
  const Rect fit = Fit(width, height);
  // Leaves changed_ as it is, so the changes are still drawn once there is room.
  if (fit.w <= 0 || fit.h <= 0) return;
  int texture_width = 0, texture_height = 0;
  if (scaled_) SDL_QueryTexture(scaled_, nullptr, nullptr, &texture_width, &texture_height);
  if (texture_width != fit.w || texture_height != fit.h) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = MakeTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fit.w, fit.h,
                          SDL_ScaleModeNearest);
    changed_.AddRows({0, height_});
  }
  const Rect region = scaler_.Region(width_, height_, fit.w, fit.h, changed_);
  if (!region.empty()) {
    const SDL_Rect rect{region.x, region.y, region.w, region.h};
    void* locked = nullptr;
    int pitch = 0;
    // The lock gives the address of the region's first pixel, while the Scaler counts from the
    // texture's. With a region at 10,20 and a pitch of 5120, the origin lies 20 * 5120 + 10 * 4 =
    // 102440 bytes earlier.
    if (SDL_LockTexture(scaled_, &rect, &locked, &pitch) != 0) Fail("SDL_LockTexture");
    // The texture's first pixel, as the scaler addresses it.
    auto* origin = static_cast<std::uint8_t*>(locked) -
                   static_cast<std::ptrdiff_t>(region.y) * pitch - region.x * 4;
    const Source source = PictureSource();
    scaler_.Scale(source, origin, pitch, fit.w, fit.h, changed_);
    SDL_UnlockTexture(scaled_);
  }
  changed_.Clear();
  const SDL_Rect dst{fit.x, fit.y, fit.w, fit.h};
  SDL_RenderCopy(renderer_, scaled_, nullptr, &dst);
}

Rect Presenter::Fit(int width, int height) {
  if (scaling_ == Scaling::kPixelPerfect && !warned_shrink_ && width_ > 0 &&
      (width < width_ || height < height_)) {
    // Never reset, so resizing the window back and forth does not repeat the message.
    warned_shrink_ = true;
    Warn("--scaling pixel-perfect", "the " + std::to_string(width) + "x" + std::to_string(height) +
                                        " window is smaller than the " + std::to_string(width_) +
                                        "x" + std::to_string(height_) +
                                        " picture, which is shrunk to fit");
  }
  return PictureRect(width, height, width_, height_, scaling_);
}

void Presenter::PresentSoftware() {
  // Fetched at every present, because a resize makes the earlier surface invalid. The size is
  // compared as well as the pointer, since a new surface may come at the old address.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) Fail("SDL_GetWindowSurface");
  if (surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_) {
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    whole_ = true;
  }
  const Rect dst = Fit(surface->w, surface->h);
  if (whole_) {
    // Black around the picture (all of it while there is none), and the
    // picture again.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    // Top, bottom, left and right. An 800x600 picture centred in 1000x600 leaves the first two
    // without height and the others 100 wide, at x 0 and 900.
    const SDL_Rect bars[] = {{0, 0, surface->w, dst.y},
                             {0, dst.y + dst.h, surface->w, surface->h - dst.y - dst.h},
                             {0, dst.y, dst.x, dst.h},
                             {dst.x + dst.w, dst.y, surface->w - dst.x - dst.w, dst.h}};
    if (width_ == 0) {
      SDL_FillRect(surface, nullptr, black);
    } else {
      SDL_FillRects(surface, bars, 4, black);
    }
    // Clean rows are drawn again too: a new surface has none of the picture, and after an expose
    // all of it is shown again.
    changed_.AddRows({0, height_});
  }
  Rect drawn;
  if (!changed_.empty() && dst.w > 0 && dst.h > 0) {
    SDL_LockSurface(surface);
    auto* origin = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(dst.y) * surface->pitch + dst.x * 4;
    const Source source = PictureSource();
    drawn = scaler_.Scale(source, origin, surface->pitch, dst.w, dst.h, changed_);
    SDL_UnlockSurface(surface);
  }
  changed_.Clear();
  if (whole_) {
    // The bars lie outside what the Scaler reports as drawn, so the whole window is shown.
    SDL_UpdateWindowSurface(window_);
  } else if (!drawn.empty()) {
    // The Scaler's rectangle is relative to the picture: 16,32 in a picture placed at 100,0 is
    // 116,32 in the window.
    const SDL_Rect rect{dst.x + drawn.x, dst.y + drawn.y, drawn.w, drawn.h};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
  whole_ = false;
}

// SDL's desktop fullscreen flag includes this bit, so the test holds for the mode ToggleFullscreen
// sets.
bool Presenter::fullscreen() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN; }

namespace {
// A still pointer hides after this long in a window.
constexpr std::uint64_t kPointerIdleMs = 2000;
}  // namespace

bool PointerShows(bool fullscreen, std::uint64_t still_ms) {
  // At exactly 2000 ms the pointer hides, which agrees with PointerTimeoutMs giving 0 from then
  // on.
  return !fullscreen && still_ms < kPointerIdleMs;
}

void Presenter::UpdatePointer() {
  if (foreign_) return;
  const bool show = PointerShows(fullscreen(), SDL_GetTicks64() - pointer_moved_ms_);
  // SDL is called only when the state turns, so this can run as often as the caller likes.
  if (show == pointer_shown_) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  pointer_shown_ = show;
}

int Presenter::PointerTimeoutMs() const {
  if (foreign_ || !pointer_shown_ || fullscreen()) return -1;
  const std::uint64_t idle = SDL_GetTicks64() - pointer_moved_ms_;
  // After 1500 ms of stillness 500 remain; 0 means that hiding is already due.
  return idle >= kPointerIdleMs ? 0 : static_cast<int>(kPointerIdleMs - idle);
}

void Presenter::ToggleFullscreen() {
  SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The picture's place and the bars change with the window's size.
  whole_ = true;
}

}  // namespace machine
