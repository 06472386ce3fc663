// Windows: the picture fills a child window of the HWND given, as a
// screensaver's preview does (the parent is another program's, whose
// messages SDL could not follow); it goes when the parent goes.
#include <windows.h>

#include <stdexcept>

#include "foreign_window.h"

namespace machine {
namespace {

constexpr wchar_t kClassName[] = L"BumpshowChild";

}  // namespace

struct ForeignWindow::Native {
  HWND parent = nullptr;
  HWND child = nullptr;
};

ForeignWindow::ForeignWindow(const WindowOptions& options) : native_(std::make_unique<Native>()) {
  if (options.target == Target::kRootWindow)
    throw std::runtime_error("Windows has no root window to draw into");
  native_->parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(options.foreign_window));
  RECT area{};
  if (!IsWindow(native_->parent) || !GetClientRect(native_->parent, &area))
    throw std::runtime_error("there is no window " + std::to_string(options.foreign_window));
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.lpszClassName = kClassName;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassW(&window_class);  // fails harmlessly when registered already
  native_->child = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                                   area.bottom, native_->parent, nullptr, instance, nullptr);
  if (!native_->child) throw std::runtime_error("cannot make a window in the window given");
  handle_ = native_->child;
}

ForeignWindow::~ForeignWindow() {
  if (IsWindow(native_->child)) DestroyWindow(native_->child);
}

void ForeignWindow::Follow(SDL_Window*) {}

bool ForeignWindow::Gone() const { return !IsWindow(native_->parent); }

}  // namespace machine
