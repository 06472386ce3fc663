// The monitor's look drawn by the GPU, with the shaders the page draws it
// with: OpenGL 3.3 (core) on the window, the passes in float textures. The
// CPU only hands over the picture's changed rows and its palette.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render.h"
#include "scaler.h"

namespace machine {

class CrtGpu {
 public:
  // The look on the window (made with SDL_WINDOW_OPENGL); null, with the
  // reason in *why, where its OpenGL cannot draw it. Unless software is
  // allowed, OpenGL that rasterizes in software counts as none: there the
  // CPU draws the look for less.
  static std::unique_ptr<CrtGpu> Create(SDL_Window* window, bool allow_software, std::string* why);
  ~CrtGpu();
  CrtGpu(const CrtGpu&) = delete;
  CrtGpu& operator=(const CrtGpu&) = delete;

  // The picture: width x height 8-bit indices into 256 RGBA colours, or
  // (palette null) RGBA colours. Of its rows only `rows` are read, unless
  // its size or kind is new.
  void Upload(const void* pixels, const std::uint8_t* palette, int width, int height, Rows rows);
  // The window's size in device pixels.
  void DrawableSize(int* width, int* height) const;
  // Draws the picture into rect (from the top left) of the window, black
  // around it, and shows it at the next retrace.
  void Present(Rect rect);

 private:
  struct State;
  explicit CrtGpu(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace machine
