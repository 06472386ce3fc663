// Another program's window on Windows, as a screensaver's preview hands one
// over: the picture's window is a child that fills its client area, and it
// knows when the other program closes its window.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED  // the test's main is GoogleTest's
#include "foreign_window.h"

namespace {

TEST(WindowsForeignWindowTest, AChildFillsThePreviewAndKnowsWhenItGoes) {
  // Wine makes windows on an X display only; tests/windows/run gives it one.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for Wine's windows";
  HWND preview = CreateWindowExW(0, L"STATIC", L"preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 200, 160, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(preview, nullptr);
  RECT area{};
  ASSERT_TRUE(GetClientRect(preview, &area));
  machine::WindowOptions options;
  options.target = machine::Target::kForeignWindow;
  options.foreign_window = reinterpret_cast<std::uintptr_t>(preview);
  {
    const machine::ForeignWindow foreign(options);
    HWND child = static_cast<HWND>(const_cast<void*>(foreign.handle()));
    EXPECT_EQ(GetParent(child), preview);
    RECT inside{};
    ASSERT_TRUE(GetClientRect(child, &inside));
    EXPECT_EQ(inside.right, area.right);
    EXPECT_EQ(inside.bottom, area.bottom);
    EXPECT_FALSE(foreign.Gone());
    DestroyWindow(preview);
    EXPECT_TRUE(foreign.Gone());
    EXPECT_FALSE(IsWindow(child)) << "the child goes with the preview";
  }
  // No such window, and no root window on Windows: refused with the reason.
  EXPECT_THROW(machine::ForeignWindow{options}, std::runtime_error);
  options.target = machine::Target::kRootWindow;
  EXPECT_THROW(machine::ForeignWindow{options}, std::runtime_error);
}

}  // namespace
