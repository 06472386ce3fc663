// The window on a desktop: a window manager, a red root window behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/window.h"
#include "window_fixture.h"

namespace machine {
namespace {

using xtest::CountDifferences;
using xtest::GraphicsPixels;
using xtest::Screenshot;
using xtest::SetRampDac;
using xtest::WindowImage;

class DesktopTest : public xtest::WindowTest {
 protected:
  // Starts a desktop and a window on it showing mode 13h, whose colours turn
  // at every frame: every frame changes every row of the picture.
  std::string Start(int width, int height, const WindowOptions& options) {
    if (std::string why = StartDisplay(width, height, true); !why.empty()) return why;
    if (x().Run("command -v xdotool").empty()) return "xdotool is not installed";
    options_ = options;
    InstallFrontend(MakeWindowFrontend(options_));
    SetVideoMode(kModeGraphics);
    std::uint8_t* pixels = GraphicsMemory();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) pixels[y * kScreenWidth + x] = (x + 7 * y) & 0xFF;
    Frames(1);
    return {};
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      SetRampDac(++frame_);
      FrameEnd();
    }
  }

  // Runs frames until the screen (or the window) shows what the presenter
  // should draw there at the given size, for up to two seconds.
  void ExpectShown(bool whole_screen, int width, int height, const std::string& when) {
    std::vector<std::uint32_t> want;
    Screenshot shot;
    for (int attempt = 0; attempt < 40; ++attempt) {
      Frames(5);
      shot = whole_screen ? x().CaptureScreen() : x().Capture(options_.title);
      if (shot.width != width || shot.height != height) continue;
      const std::vector<std::uint32_t> pixels = GraphicsPixels();
      want = WindowImage(width, height, {pixels.data(), nullptr, kScreenWidth, kScreenHeight},
                         options_.scaling);
      bool same = true;
      for (std::size_t i = 0; same && i < want.size(); ++i) {
        const Rgb c = shot.pixels[i];
        same = (std::uint32_t{c.r} << 16 | c.g << 8 | c.b) == want[i];
      }
      if (same) return;
    }
    ASSERT_EQ(shot.width, width) << when;
    ASSERT_EQ(shot.height, height) << when;
    EXPECT_EQ(CountDifferences(shot, 0, 0, want, width, when), 0) << when;
  }

  void Key(const std::string& keys) { x().Run("xdotool key --clearmodifiers " + keys); }

  WindowOptions options_;
  int frame_ = 0;
};

TEST_F(DesktopTest, FullscreenAndBackRepaintEveryPixel) {
  WindowOptions options;
  options.title = "desktop_test";
  options.fullscreen = true;
  if (const std::string why = Start(1280, 1024, options); !why.empty()) GTEST_SKIP() << why;
  ExpectShown(true, 1280, 1024, "fullscreen from the start");
  x().Cover(0, 0, 1280, 100);
  ExpectShown(true, 1280, 1024, "fullscreen, uncovered");
  Key("alt+Return");
  ExpectShown(false, 960, 720, "in a window after Alt+Enter");
  Key("alt+Return");
  ExpectShown(true, 1280, 1024, "fullscreen after Alt+Enter");
}

}  // namespace
}  // namespace machine
