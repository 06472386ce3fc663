#include "platform/window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/run.h"
#include "scaler.h"

namespace machine {
namespace {

// An X server of its own for the test, on a display it picks itself.
class Xvfb {
 public:
  Xvfb() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1800x1300x24",
            "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The display number and a line end, once the server accepts clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty() && c == '\n') display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Screenshot {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The named window as the X server shows it, through xwd (ZPixmap, 32 bits a
// pixel, as Xvfb gives at depth 24).
Screenshot Capture(const std::string& display, const std::string& window) {
  Screenshot shot;
  const std::string command = "xwd -silent -display " + display + " -name " + window;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return shot;
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[65536];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    data.insert(data.end(), buffer, buffer + n);
  pclose(pipe);
  auto word = [&](std::size_t field) {
    const std::uint8_t* p = &data[field * 4];
    return static_cast<std::uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
  };
  if (data.size() < 100) return shot;
  const std::uint32_t header = word(0), width = word(4), height = word(5), byte_order = word(7),
                      bits = word(11), stride = word(12), colours = word(19);
  const std::size_t start = header + colours * 12;
  if (bits != 32 || data.size() < start + std::size_t{stride} * height) return shot;
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &data[start + std::size_t{y} * stride + x * 4];
      const std::uint32_t v = byte_order == 0 ? p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24
                                              : p[3] | p[2] << 8 | p[1] << 16 | p[0] << 24;
      shot.pixels.push_back({static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v)});
    }
  }
  return shot;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
  void TearDown() override {
    ResetMachine();
    if (saved_display_) setenv("DISPLAY", saved_display_->c_str(), 1);
  }
  void SetDisplay(const char* display) {
    if (const char* d = std::getenv("DISPLAY")) saved_display_ = d;
    if (display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
  }
  // Starts a private Xvfb and points the window at it; returns why it
  // could not, for the test to skip.
  std::string StartDisplay() {
    xvfb_ = std::make_unique<Xvfb>();
    if (xvfb_->display().empty()) return "Xvfb is not available";
    if (system("command -v xwd >/dev/null") != 0) return "xwd is not available";
    SetDisplay(xvfb_->display().c_str());
    return {};
  }
  std::optional<std::string> saved_display_;
  std::unique_ptr<Xvfb> xvfb_;  // outlives the window, closed in TearDown
};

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
  EXPECT_EQ(err.rfind("bumpshow: cannot open a window: ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST_F(WindowTest, ShowsModeThirteenAtFourByThreeLetterboxed) {
  if (const std::string why = StartDisplay(); !why.empty()) GTEST_SKIP() << why;
  const Xvfb& xvfb = *xvfb_;

  // 1600x1200 is 320x200 scaled exactly 5x6, so the smooth step is 1:1 and
  // every pixel is known; the extra 100 columns are bars.
  WindowOptions options;
  options.title = "window_test";
  options.width = 1700;
  options.height = 1200;
  InstallFrontend(MakeWindowFrontend(options));
  SetVideoMode(kModeGraphics);
  auto set_dac = [](int shift) {
    OutPort(kPortDacWriteIndex, 0);
    for (int i = 0; i < 256; ++i) {
      OutPort(kPortDacData, static_cast<std::uint8_t>((i + shift) & 63));
      OutPort(kPortDacData, static_cast<std::uint8_t>(i >> 2));
      OutPort(kPortDacData, static_cast<std::uint8_t>(63 - (i * 5 & 63)));
    }
  };
  set_dac(0);
  std::uint8_t* pixels = GraphicsMemory();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) pixels[y * kScreenWidth + x] = (x + 7 * y) & 0xFF;

  auto expect_shown = [&](const char* when) {
    for (int i = 0; i < 10; ++i) FrameEnd();
    const Screenshot shot = Capture(xvfb.display(), options.title);
    ASSERT_EQ(shot.width, 1700) << when;
    ASSERT_EQ(shot.height, 1200) << when;
    const Palette palette = ExpandDac(DacState());
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const bool bar = x < 50 || x >= 1650;
        const Rgb want = bar ? Rgb{0, 0, 0} : palette[pixels[y / 6 * kScreenWidth + (x - 50) / 5]];
        if (shot.At(x, y) != want && ++wrong <= 5)
          ADD_FAILURE() << when << ": pixel " << x << "," << y << " is " << int{shot.At(x, y).r}
                        << "," << int{shot.At(x, y).g} << "," << int{shot.At(x, y).b};
      }
    }
    EXPECT_EQ(wrong, 0) << when;
  };
  expect_shown("first picture");
  // A band of rows redrawn alone, then every row through new colours.
  for (int y = 90; y < 110; ++y)
    for (int x = 0; x < kScreenWidth; ++x) pixels[y * kScreenWidth + x] = (3 * x + y) & 0xFF;
  expect_shown("rows changed");
  set_dac(17);
  expect_shown("colours changed");
}

TEST_F(WindowTest, ShowsTextAsTheScaledFullRender) {
  if (const std::string why = StartDisplay(); !why.empty()) GTEST_SKIP() << why;
  const Xvfb& xvfb = *xvfb_;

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
    for (int i = 0; i < 10; ++i) FrameEnd();
    const Screenshot shot = Capture(xvfb.display(), options.title);
    ASSERT_EQ(shot.width, 1000) << when;
    ASSERT_EQ(shot.height, 750) << when;
    std::vector<std::uint8_t> rgb(kTextRgbBytes);
    RenderText({cells, 0, kTextRows, true}, VgaFont(), rgb);
    std::vector<std::uint32_t> source(rgb.size() / 3);
    for (std::size_t i = 0; i < source.size(); ++i)
      source[i] = std::uint32_t{rgb[i * 3]} << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    std::vector<std::uint32_t> want(1000 * 750);
    Scaler().Scale({source.data(), nullptr, kTextPixelWidth, kTextPixelHeight},
                   reinterpret_cast<std::uint8_t*>(want.data()), 1000 * 4, 1000, 750,
                   {0, kTextPixelHeight});
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const Rgb got = shot.At(x, y);
        const std::uint32_t w = want[static_cast<std::size_t>(y) * 1000 + x] & 0xFFFFFF;
        if ((std::uint32_t{got.r} << 16 | got.g << 8 | got.b) != w && ++wrong <= 5)
          ADD_FAILURE() << when << ": pixel " << x << "," << y << " is " << std::hex << int{got.r}
                        << "," << int{got.g} << "," << int{got.b} << " not " << w;
      }
    }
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

}  // namespace
}  // namespace machine
