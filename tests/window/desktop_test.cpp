// The window on a desktop: a window manager, a red root window behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/window.h"
#include "presenter.h"
#include "window_fixture.h"

namespace machine {
namespace {

using test_support::CountDifferences;
using test_support::Distance;
using test_support::DistanceFrom;
using test_support::GraphicsPixels;
using test_support::Screenshot;
using test_support::SetRampDac;
using test_support::WindowImage;

// Each test calls Start first and skips when that returns a reason. From then on time passes for
// the window only as the test runs frames, so every wait here is a loop of frames followed by a
// look at the X server.
class DesktopTest : public test_support::WindowTest {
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
    // Each row is the one above shifted by 7 colours, modulo 256, so a picture drawn a row or a
    // column off does not match.
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        pixels[y * kScreenWidth + x] = static_cast<std::uint8_t>(x + 7 * y);
    Frames(1);
    return {};
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The count runs on through the whole test, so each frame hands SetRampDac a new number.
      SetRampDac(++frame_);
      FrameEnd();
    }
  }

  // Runs frames until the screen (or the window) shows what the presenter
  // should draw there at the given size (the monitor's look within its
  // tolerance, as the GPU may draw it), for up to two seconds.
  void ExpectShown(bool whole_screen, int width, int height, const std::string& when) {
    std::vector<std::uint32_t> want;
    Screenshot shot;
    for (int attempt = 0; attempt < 40; ++attempt) {
      Frames(5);
      CurrentFrontend().Finish();  // the window shows the latest picture
      shot = whole_screen ? x().CaptureScreen() : x().Capture(options_.title);
      // After a switch the old size may still be up, so this is a reason to try again. It also
      // guards the comparisons below, which index the shot by the wanted pixels.
      if (shot.width != width || shot.height != height) continue;
      // Read after the frames have run, so the colours are those of the last frame shown.
      const std::vector<std::uint32_t> pixels = GraphicsPixels();
      want = WindowImage(width, height, {pixels.data(), nullptr, kScreenWidth, kScreenHeight},
                         options_.scaling);
      if (crt() ? DistanceFrom(shot, want).within_the_looks_tolerance() : Same(shot, want)) return;
    }
    // Reached only when no attempt matched. The size comes first and ends the check if wrong; if
    // it is right, the last attempt also filled `want` for the comparison below.
    ASSERT_EQ(shot.width, width) << when;
    ASSERT_EQ(shot.height, height) << when;
    if (crt()) {
      const Distance d = DistanceFrom(shot, want);
      EXPECT_TRUE(d.within_the_looks_tolerance())
          << when << ": mean " << d.mean << ", most " << d.most;
    } else {
      EXPECT_EQ(CountDifferences(shot, 0, 0, want, width, when), 0) << when;
    }
  }

  bool crt() const { return options_.scaling == Scaling::kCrt; }
  // Packs a pixel as 0xRRGGBB, so {1, 2, 3} is 0x010203. The shot must hold at least as many
  // pixels as `want`.
  static bool Same(const Screenshot& shot, const std::vector<std::uint32_t>& want) {
    for (std::size_t i = 0; i < want.size(); ++i) {
      const Rgb c = shot.pixels[i];
      if ((std::uint32_t{c.r} << 16 | c.g << 8 | c.b) != want[i]) return false;
    }
    return true;
  }

  // The window can act on the keys only in the frames that follow, so a check after this has to
  // run some.
  void Key(const std::string& keys) { x().Run("xdotool key --clearmodifiers " + keys); }

  WindowOptions options_;
  int frame_ = 0;
};

// Exact to the pixel at both sizes, so anything left over from the other size, or from the covered
// strip, fails it.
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

// The same switch with the monitor's look, where ExpectShown allows the tolerance in place of
// exact pixels.
TEST_F(DesktopTest, FullscreenAndBackRedrawTheMonitorsLookAtEachSize) {
  WindowOptions options;
  options.title = "desktop_crt_test";
  options.fullscreen = true;
  options.scaling = Scaling::kCrt;
  if (const std::string why = Start(1280, 1024, options); !why.empty()) GTEST_SKIP() << why;
  ExpectShown(true, 1280, 1024, "fullscreen from the start");
  Key("alt+Return");
  ExpectShown(false, 960, 720, "in a window after Alt+Enter");
}

// The height sets the size: 85 % of 768 is 652, and 652 * 4 / 3 is 869.3, cut to 869, which fits
// within 870.
TEST_F(DesktopTest, OpensAtTheDesktopsSizeWithItsIcon) {
  // 85 % of 1024x768 is 870x652: 869x652 at 4:3.
  std::vector<std::uint8_t> rgba;
  // The channels change at different steps, so swapped channels or pixels show. The last pixel, i
  // = 23, is {230, 232, 69, 151}, so nothing wraps.
  for (int i = 0; i < 6 * 4; ++i)
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(128 + i)});
  WindowOptions options;
  options.title = "icon_test";
  options.icon = {6, 4, rgba};
  if (const std::string why = Start(1024, 768, options); !why.empty()) GTEST_SKIP() << why;
  // The size is read just once below, with no retry, so the window gets ten frames first.
  Frames(10);
  EXPECT_EQ(x().WindowSize(options.title), std::make_pair(869, 652));
  // _NET_WM_ICON: width, height, then ARGB.
  std::vector<std::uint64_t> want = {6, 4};
  // The first pixel {0, 255, 0, 128} becomes 0x8000FF00. Alpha is widened before the shift, as 128
  // << 24 does not fit a 32-bit int.
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    want.push_back(std::uint64_t{rgba[i + 3]} << 24 | rgba[i] << 16 | rgba[i + 1] << 8 |
                   rgba[i + 2]);
  EXPECT_EQ(x().Cardinals(options.title, "_NET_WM_ICON"), want);
}

// 700x500 is not 4:3, so this also shows that a size from the options is taken as it stands.
TEST_F(DesktopTest, WindowSizeFromTheOptions) {
  WindowOptions options;
  options.title = "size_test";
  options.width = 700;
  options.height = 500;
  if (const std::string why = Start(1024, 768, options); !why.empty()) GTEST_SKIP() << why;
  Frames(10);
  EXPECT_EQ(x().WindowSize(options.title), std::make_pair(700, 500));
}

TEST_F(DesktopTest, PointerHiddenInFullscreenAndWhenStillInAWindow) {
  WindowOptions options;
  options.title = "pointer_test";
  options.fullscreen = true;
  if (const std::string why = Start(1280, 1024, options); !why.empty()) GTEST_SKIP() << why;
  // Frames until the pointer is as wanted, for up to three seconds.
  auto pointer_hidden = [&](bool want) {
    for (int i = 0; i < 60 && x().PointerHidden() != want; ++i) Frames(3);
    return x().PointerHidden();
  };
  x().Run("xdotool mousemove 500 400");
  EXPECT_TRUE(pointer_hidden(true)) << "fullscreen, moved";
  Key("alt+Return");
  // Waits until the window is there at its size, so that the move to 300,300 inside it lands on
  // it.
  ExpectShown(false, 960, 720, "in a window");
  x().Run("xdotool mousemove --window $(xdotool search --name pointer_test) 300 300");
  EXPECT_FALSE(pointer_hidden(false)) << "in a window, moved";
  // Still for a while (PointerShows says how long): hidden.
  EXPECT_TRUE(pointer_hidden(true)) << "in a window, still";
  // A small relative move keeps the pointer inside the window, so only the movement can bring it
  // back.
  x().Run("xdotool mousemove_relative 5 5");
  EXPECT_FALSE(pointer_hidden(false)) << "in a window, moved again";
}

// The rule by itself, with no display needed. The limit is tested on both sides: 1999 ms still
// shows the pointer, 2000 ms hides it, and fullscreen hides it even at 0 ms.
TEST(Pointer, ShowsInAWindowUntilStillForTwoSeconds) {
  struct Case {
    bool fullscreen;
    std::uint64_t still_ms;
    bool shows;
  };
  for (const Case& c : {Case{false, 0, true}, Case{false, 1999, true}, Case{false, 2000, false},
                        Case{false, 60000, false}, Case{true, 0, false}}) {
    EXPECT_EQ(PointerShows(c.fullscreen, c.still_ms), c.shows)
        << (c.fullscreen ? "fullscreen" : "window") << ", still " << c.still_ms << " ms";
  }
}

}  // namespace
}  // namespace machine
