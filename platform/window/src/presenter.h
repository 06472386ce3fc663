// The SDL window that puts a picture on the host's screen at 4:3, black
// outside it: sharp (an integer upscale, nearest, then a smooth step to the
// window size), at whole-number factors only, or as the VGA monitor showed
// it. Accelerated, the renderer does sharp and pixel-perfect with two
// textures and presents on the host's vertical retrace; the monitor's look
// the GPU draws with OpenGL 3.3 where it has it (else the Scaler into a
// texture of the size shown). In software (a virtual
// display, or one without a GPU, where a software GL would cost far more)
// the Scaler draws straight into the window's surface. The Scaler draws
// only the pixels that show changed pixels of the picture.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crt_gpu.h"
#include "platform/render.h"
#include "scaler.h"

namespace machine {

// Whether the pointer shows: never in fullscreen, and in a window until it
// has been still for two seconds.
bool PointerShows(bool fullscreen, std::uint64_t still_ms);

class Presenter {
 public:
  // Creates the window; throws std::runtime_error with the reason.
  // The window's title, icon, scaling and whether it starts in fullscreen
  // come from the options; its size in a window is width x height. With
  // foreign (what SDL_CreateWindowFrom takes) the picture goes into that
  // window at its size, scaled on the CPU, and the pointer is left alone.
  Presenter(const WindowOptions& options, int width, int height, bool accelerated,
            const void* foreign = nullptr);
  ~Presenter();
  // Whether the renderer SDL would pick here draws in software (SDL's own,
  // or OpenGL on a software rasterizer), found with a hidden window.
  static bool DefaultRendererIsSoftware();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Makes the picture the one drawn from now on: RGB triples, or mode 13h's
  // 320x200 colour indices through the DAC. False when it is the one shown.
  // Of RGB triples only `rows` are read: the others are as last uploaded
  // (all are read when the picture's size or kind is new).
  bool Upload(const Picture& picture, Rows rows);
  bool Upload(const std::uint8_t* pixels, const Dac& dac);
  // Draws what changed since the last present and shows it; accelerated
  // (vsync on), this may block until the host's next vertical retrace.
  void Present();
  // Whether presents can wait for the host's retraces: accelerated.
  bool can_wait() const { return renderer_ != nullptr || crt_gpu_ != nullptr; }
  // Whether the GPU draws the monitor's look.
  bool crt_on_gpu() const { return crt_gpu_ != nullptr; }
  // The next Present draws the whole window (after an expose, a resize).
  void Invalidate() { whole_ = true; }
  void ToggleFullscreen();
  bool fullscreen() const;
  // The pointer is hidden in fullscreen, and in a window once it has not
  // moved for a while (on the host's clock: also while paused).
  void PointerMoved() { pointer_moved_ms_ = SDL_GetTicks64(); }
  void UpdatePointer();
  // Milliseconds until UpdatePointer would hide the pointer; -1 when it
  // will not.
  int PointerTimeoutMs() const;
  SDL_Window* window() const { return window_; }

 private:
  void PresentGpu();
  void PresentAccelerated();
  void PresentSoftware();
  void DrawCpuScaled(int width, int height);
  // Where the picture goes in a width x height window; says once when
  // pixel-perfect scaling has to shrink it.
  Rect Fit(int width, int height);
  SDL_Texture* MakeTexture(Uint32 format, int access, int width, int height, SDL_ScaleMode mode);
  // A picture of a new size or kind changes every row; true then.
  bool Resize(int width, int height, bool indexed);
  void MarkChanged(Rows rows);
  // Row y of the picture is now `row`: notes the columns that differ.
  template <typename Pixel>
  void UpdateRow(int y, Pixel* shown, const Pixel* row);
  std::uint32_t Pack(const std::uint8_t* rgb) const;
  // The rows as 32-bit pixels.
  const std::uint32_t* RowPixels(Rows rows);
  // The picture, for the CPU's scaler.
  Source PictureSource() const;

  SDL_Window* window_ = nullptr;
  bool foreign_ = false;
  Scaling scaling_;
  bool warned_shrink_ = false;
  bool whole_ = true;  // the next present draws every pixel of the window
  std::uint64_t pointer_moved_ms_ = SDL_GetTicks64();
  bool pointer_shown_ = true;
  // The picture: 32-bit pixels in the format drawn to (the window surface's,
  // or the native texture's), or 8-bit indices into such colours.
  int width_ = 0;
  int height_ = 0;
  bool indexed_ = false;
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint8_t> indices_;
  std::array<std::uint32_t, 256> colours_{};
  std::vector<std::uint32_t> row_;  // a row being converted
  int red_shift_ = 16, green_shift_ = 8, blue_shift_ = 0;
  std::uint32_t alpha_ = 0xFF000000;
  Damage changed_;              // what is not yet drawn
  bool uploaded_rows_ = false;  // the last upload changed some

  // Accelerated.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* native_ = nullptr;  // the picture, one texel a pixel
  SDL_Texture* scaled_ = nullptr;  // the picture upscaled by whole numbers
  int scale_x_ = 0;
  int scale_y_ = 0;
  // A renderer that draws in software: the Scaler scales into scaled_, which
  // is the size shown.
  bool cpu_scaled_ = false;

  // The monitor's look on the GPU: neither a renderer nor a surface.
  std::unique_ptr<CrtGpu> crt_gpu_;
  // Software.
  Scaler scaler_;
  SDL_Surface* surface_ = nullptr;  // the surface last drawn on
  int surface_width_ = 0;
  int surface_height_ = 0;
};

}  // namespace machine
