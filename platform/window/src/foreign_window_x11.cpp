// X11: SDL draws straight into the window of the id given (XScreenSaver's),
// or into the root window. XScreenSaver ends a hack with a signal before it
// takes the window away.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "foreign_window.h"

namespace machine {
namespace {

// The window that stands for the root window: XScreenSaver's, as its hacks
// find it, or the display's own.
Window RootWindowToDraw() {
  if (const char* named = std::getenv("XSCREENSAVER_WINDOW")) {
    if (const std::optional<std::uint64_t> id = ParseWindowId(named)) return *id;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) throw std::runtime_error("cannot open the X display");
  const Window root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

}  // namespace

struct ForeignWindow::Native {};

ForeignWindow::ForeignWindow(const WindowOptions& options) {
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11")
    throw std::runtime_error(std::string("an X window needs SDL's x11 video driver, not ") +
                             SDL_GetCurrentVideoDriver());
  const Window window =
      options.target == Target::kRootWindow ? RootWindowToDraw() : options.foreign_window;
  handle_ = reinterpret_cast<const void*>(window);
}

ForeignWindow::~ForeignWindow() = default;

void ForeignWindow::Follow(SDL_Window* window) {
  // SDL listens to the windows it made only; on the same connection as
  // SDL's, each exposure and new size becomes one of its window events.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSelectInput(info.info.x11.display, info.info.x11.window, ExposureMask | StructureNotifyMask);
  XFlush(info.info.x11.display);
}

bool ForeignWindow::Gone() const { return false; }

}  // namespace machine
