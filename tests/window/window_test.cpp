#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/crt_look.h"
#include "platform/messages.h"
#include "platform/render.h"
#include "platform/run.h"
#include "presenter.h"
#include "scaler.h"
#include "window_fixture.h"

namespace machine {
namespace {

using test_support::CountDifferences;
using test_support::Distance;
using test_support::DistanceFrom;
using test_support::GraphicsPixels;
using test_support::Screenshot;
using test_support::SetRampDac;
using test_support::TextPixels;
using test_support::WindowImage;
using test_support::WindowTest;

// Runs frames until the named window shows what `shows` looks for, for up
// to about three seconds (a window manager may take its time); the last
// shot.
Screenshot ShownAfterFrames(const test_support::XSession& x, const std::string& title,
                            const std::function<bool(const Screenshot&)>& shows) {
  Screenshot shot;
  for (int attempt = 0; attempt < 40; ++attempt) {
    for (int i = 0; i < 5; ++i) FrameEnd();
    CurrentFrontend().Finish();  // the window shows the latest picture
    shot = x.Capture(title);
    if (shows(shot)) break;
  }
  return shot;
}

// Whether the shot is the width-wide image.
bool Shows(const Screenshot& shot, const std::vector<std::uint32_t>& image, int width) {
  if (shot.width != width || shot.pixels.size() != image.size()) return false;
  for (std::size_t i = 0; i < image.size(); ++i) {
    const Rgb c = shot.pixels[i];
    if ((std::uint32_t{c.r} << 16 | c.g << 8 | c.b) != image[i]) return false;
  }
  return true;
}

TEST_F(WindowTest, WithoutDisplayOpensNothingUntilShownThenFailsInOneLine) {
  SetDisplay(nullptr);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  // Only a message: no window wanted, no complaint.
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram(MakeWindowFrontend({}),
                       [] {
                         ConsoleWriteLine("usage: nothing to show");
                         return 0;
                       }),
            0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The first picture needs a window there is none for.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunProgram(MakeWindowFrontend({}),
                       [] {
                         SetVideoMode(kModeGraphics);
                         FrameEnd();
                         FrameEnd();
                         return 0;
                       }),
            1);
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind(MessageLine("cannot open a window") + ": ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST_F(WindowTest, FindsThatAVirtualDisplaysRendererDrawsInSoftware) {
  // Loading Mesa leaves allocations that only the runs through a named
  // renderer (OpenGL first among them, as it is without one) forgive.
  const char* driver = std::getenv("SDL_RENDER_DRIVER");
  if (!driver || !*driver) GTEST_SKIP() << "runs with SDL_RENDER_DRIVER set";
  if (const std::string why = StartDisplay(640, 480, false); !why.empty()) GTEST_SKIP() << why;
  // Xvfb has no GPU: OpenGL there is Mesa's rasterizer, or SDL's own
  // software renderer when there is no OpenGL at all.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_TRUE(Presenter::DefaultRendererIsSoftware());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(WindowTest, TheGpuDrawsTheMonitorWhereItsOpenGlIsHardwareOrNamed) {
  const char* named = std::getenv("SDL_RENDER_DRIVER");
  if (!named || !*named) GTEST_SKIP() << "runs with SDL_RENDER_DRIVER set";
  const std::string driver = named;
  if (const std::string why = StartDisplay(640, 480, false); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Xvfb's OpenGL draws in software: there the CPU draws the look, unless
  // OpenGL is asked for by name. (Without a name OpenGL is tried: Mesa's
  // allocations are forgiven only in the run that names it.)
  std::vector<std::string> drivers = {driver};
  if (driver == "opengl") drivers.push_back("");
  for (const std::string& tried : drivers) {
    if (tried.empty()) unsetenv("SDL_RENDER_DRIVER");
    for (const Scaling scaling : {Scaling::kSharp, Scaling::kCrt}) {
      WindowOptions options;
      options.scaling = scaling;
      const Presenter presenter(options, 320, 240, true);
      EXPECT_EQ(presenter.crt_on_gpu(), tried == "opengl" && scaling == Scaling::kCrt)
          << (tried.empty() ? "no driver named" : tried) << ", crt " << (scaling == Scaling::kCrt);
    }
  }
  setenv("SDL_RENDER_DRIVER", driver.c_str(), 1);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(WindowTest, ShowsModeThirteenAtFourByThreeLetterboxed) {
  if (const std::string why = StartDisplay(1800, 1300, false); !why.empty()) GTEST_SKIP() << why;

  // 1600x1200 is 320x200 scaled exactly 5x6, so the smooth step is 1:1 and
  // every pixel is known; the extra 100 columns are bars.
  WindowOptions options;
  options.title = "window_test";
  options.width = 1700;
  options.height = 1200;
  InstallFrontend(MakeWindowFrontend(options));
  SetVideoMode(kModeGraphics);
  SetRampDac(0);
  std::uint8_t* pixels = GraphicsMemory();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      pixels[y * kScreenWidth + x] = static_cast<std::uint8_t>(x + 7 * y);

  // The pixels that differ, the first few reported when told when.
  auto wrong_pixels = [&](const Screenshot& shot, const char* when) {
    const Palette palette = ExpandDac(DacState());
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const bool bar = x < 50 || x >= 1650;
        const Rgb want = bar ? Rgb{0, 0, 0} : palette[pixels[y / 6 * kScreenWidth + (x - 50) / 5]];
        if (shot.At(x, y) != want && ++wrong <= 5 && when)
          ADD_FAILURE() << when << ": pixel " << x << "," << y << " is " << int{shot.At(x, y).r}
                        << "," << int{shot.At(x, y).g} << "," << int{shot.At(x, y).b};
      }
    }
    return wrong;
  };
  auto expect_shown = [&](const char* when) {
    const Screenshot shot = ShownAfterFrames(x(), options.title, [&](const Screenshot& s) {
      return s.width == 1700 && s.height == 1200 && wrong_pixels(s, nullptr) == 0;
    });
    ASSERT_EQ(shot.width, 1700) << when;
    ASSERT_EQ(shot.height, 1200) << when;
    EXPECT_EQ(wrong_pixels(shot, when), 0) << when;
  };
  expect_shown("first picture");
  // A band of rows redrawn alone, then a few pixels, then every row through
  // new colours.
  for (int y = 90; y < 110; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      pixels[y * kScreenWidth + x] = static_cast<std::uint8_t>(3 * x + y);
  expect_shown("rows changed");
  for (int y = 150; y < 153; ++y)
    for (int x = 101; x < 140; ++x) pixels[y * kScreenWidth + x] ^= 0x55;
  pixels[199 * kScreenWidth + 319] ^= 0x0F;
  expect_shown("pixels changed");
  SetRampDac(17);
  expect_shown("colours changed");
}

TEST_F(WindowTest, ShowsTextAsTheScaledFullRender) {
  if (const std::string why = StartDisplay(1800, 1300, false); !why.empty()) GTEST_SKIP() << why;

  WindowOptions options;
  options.title = "window_text_test";
  options.width = 1000;
  options.height = 750;
  InstallFrontend(MakeWindowFrontend(options));
  SetVideoMode(kModeText);
  SetCursorPosition(0, kTextRows);  // hidden: the blink phase shows nowhere
  std::uint8_t* cells = TextMemory();
  for (int i = 0; i < kTextBytes; i += 2) {
    cells[i] = static_cast<std::uint8_t>(0xB0 + i % 48);
    cells[i + 1] = static_cast<std::uint8_t>(i % 7 + 0x10 * (i % 5));
  }

  auto expect_shown = [&](const char* when) {
    const std::vector<std::uint32_t> source = TextPixels();
    const auto want = WindowImage(
        1000, 750, {source.data(), nullptr, kTextPixelWidth, kTextPixelHeight}, Scaling::kSharp);
    const Screenshot shot = ShownAfterFrames(
        x(), options.title, [&](const Screenshot& s) { return Shows(s, want, 1000); });
    ASSERT_EQ(shot.width, 1000) << when;
    ASSERT_EQ(shot.height, 750) << when;
    const int wrong = CountDifferences(shot, 0, 0, want, 1000, when);
    EXPECT_EQ(wrong, 0) << when;
  };
  expect_shown("first picture");
  // Cells in two bands redrawn alone; then after mode 13h, text again.
  cells[(3 * kTextColumns + 10) * 2] = 'A';
  cells[(20 * kTextColumns + 79) * 2 + 1] = 0x4E;
  expect_shown("cells changed");
  SetVideoMode(kModeGraphics);
  FrameEnd();
  SetVideoMode(kModeText);
  SetCursorPosition(0, kTextRows);
  cells[(12 * kTextColumns + 40) * 2] = 0xDB;
  cells[(12 * kTextColumns + 40) * 2 + 1] = 0x0C;
  expect_shown("text again");
}

TEST_F(WindowTest, CrtShowsTheMonitorsLookOfEachPicture) {
  if (const std::string why = StartDisplay(1024, 768, false); !why.empty()) GTEST_SKIP() << why;
  WindowOptions options;
  options.title = "window_crt_test";
  options.width = 960;
  options.height = 720;
  options.scaling = Scaling::kCrt;
  InstallFrontend(MakeWindowFrontend(options));
  SetVideoMode(kModeGraphics);
  SetRampDac(3);
  std::uint8_t* pixels = GraphicsMemory();
  for (int i = 0; i < kGraphicsBytes; ++i)
    pixels[i] = static_cast<std::uint8_t>(i % kScreenWidth + i / kScreenWidth);
  auto expect_shown = [&](const CrtPicture& picture, const char* when) {
    const std::vector<std::uint8_t> rgb = RenderCrt(picture, 960, 720);
    std::vector<std::uint32_t> want;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
      want.push_back(std::uint32_t{rgb[i]} << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    const Screenshot shot = ShownAfterFrames(x(), options.title, [&](const Screenshot& s) {
      return DistanceFrom(s, want).within_the_looks_tolerance();
    });
    const Distance d = DistanceFrom(shot, want);
    EXPECT_LE(d.mean, 2.0) << when;
    EXPECT_LE(d.most, 16) << when;
  };
  const Palette palette = ExpandDac(DacState());
  expect_shown({pixels, kScreenWidth, kScreenHeight, palette}, "mode 13h");
  // A box redrawn alone: only what its light reaches.
  for (int y = 80; y < 90; ++y)
    for (int x = 150; x < 170; ++x) pixels[y * kScreenWidth + x] = 255;
  expect_shown({pixels, kScreenWidth, kScreenHeight, palette}, "a box changed");
  SetVideoMode(kModeText);
  SetCursorPosition(0, kTextRows);
  for (int i = 0; i < kTextBytes; i += 2) {
    TextMemory()[i] = static_cast<std::uint8_t>('A' + i % 26);
    TextMemory()[i + 1] = static_cast<std::uint8_t>(0x07 + i % 3);
  }
  std::vector<std::uint8_t> rgb;
  for (std::uint32_t pixel : TextPixels())
    for (int shift : {16, 8, 0}) rgb.push_back(static_cast<std::uint8_t>(pixel >> shift));
  expect_shown({rgb.data(), kTextPixelWidth, kTextPixelHeight, {}}, "text");
}

TEST_F(WindowTest, PixelPerfectMovesThePictureWithTheModeAndBlacksTheRest) {
  if (const std::string why = StartDisplay(1800, 1300, false); !why.empty()) GTEST_SKIP() << why;
  // 1000x750 takes mode 13h 3x3 (960x600), text once (720x400): after mode
  // 13h, text leaves a frame of old pixels unless the borders are redrawn.
  WindowOptions options;
  options.title = "window_perfect_test";
  options.width = 1000;
  options.height = 750;
  options.scaling = Scaling::kPixelPerfect;
  InstallFrontend(MakeWindowFrontend(options));
  SetVideoMode(kModeGraphics);
  SetRampDac(5);
  for (int i = 0; i < kGraphicsBytes; ++i) GraphicsMemory()[i] = static_cast<std::uint8_t>(i % 251);
  auto expect_shown = [&](const std::vector<std::uint32_t>& source, int width, int height,
                          const char* when) {
    const auto want =
        WindowImage(1000, 750, {source.data(), nullptr, width, height}, Scaling::kPixelPerfect);
    const Screenshot shot = ShownAfterFrames(
        x(), options.title, [&](const Screenshot& s) { return Shows(s, want, 1000); });
    EXPECT_EQ(CountDifferences(shot, 0, 0, want, 1000, when), 0) << when;
  };
  expect_shown(GraphicsPixels(), kScreenWidth, kScreenHeight, "mode 13h");
  SetVideoMode(kModeText);
  SetCursorPosition(0, kTextRows);
  for (int i = 0; i < kTextBytes; i += 2) {
    TextMemory()[i] = static_cast<std::uint8_t>('A' + i % 26);
    TextMemory()[i + 1] = 0x1E;
  }
  expect_shown(TextPixels(), kTextPixelWidth, kTextPixelHeight, "text");
}

TEST_F(WindowTest, PixelPerfectSaysOnceWhenItShrinksThePicture) {
  if (const std::string why = StartDisplay(1024, 768, false); !why.empty()) GTEST_SKIP() << why;
  // 640x360 takes mode 13h whole; text mode (720x400) is shrunk.
  WindowOptions options;
  options.title = "window_shrink_test";
  options.width = 640;
  options.height = 360;
  options.scaling = Scaling::kPixelPerfect;
  CapturedMessages messages;
  InstallFrontend(MakeWindowFrontend(options));
  SetVideoMode(kModeGraphics);
  for (int i = 0; i < 10; ++i) FrameEnd();
  EXPECT_EQ(messages.text(), "");
  const std::string line =
      MessageLine(
          "--scaling pixel-perfect",
          "the 640x360 window is smaller than the 720x400 picture, which is shrunk to fit") +
      "\n";
  SetVideoMode(kModeText);
  for (int i = 0; i < 140 && messages.text().empty(); ++i) FrameEnd();
  for (int mode : {kModeGraphics, kModeText, kModeText}) {
    SetVideoMode(mode);
    for (int i = 0; i < 10; ++i) FrameEnd();
  }
  EXPECT_EQ(messages.text(), line);
}

}  // namespace
}  // namespace machine
