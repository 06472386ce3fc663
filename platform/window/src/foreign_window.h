// A window of another program that the picture goes into: what SDL makes
// its window from, and what SDL needs to follow it.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/window.h"

namespace machine {

class ForeignWindow {
 public:
  // The window the options name, for the video driver SDL runs; throws
  // std::runtime_error with the reason when there is none to draw into.
  explicit ForeignWindow(const WindowOptions& options);
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  // What SDL_CreateWindowFrom takes.
  const void* handle() const { return handle_; }
  // SDL's window made from it gets the events of its exposures and size.
  void Follow(SDL_Window* window);
  // The other program has closed its window.
  bool Gone() const;

 private:
  struct Native;
  std::unique_ptr<Native> native_;
  const void* handle_ = nullptr;
};

}  // namespace machine
