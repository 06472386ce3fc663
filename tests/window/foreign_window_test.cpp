// The real bumpshow in another program's X window, as XScreenSaver runs a
// hack: the picture fills the window at 4:3, and a SIGTERM ends the show,
// leaving the window as it was and no file written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"
#include "window_fixture.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace machine {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 480, kHeight = 240;  // 4:3 is 320 x 240 in the middle

class ForeignWindowTest : public test_support::WindowTest {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (display_) XCloseDisplay(display_);
    WindowTest::TearDown();
  }

  // A plain black window of the test's own, as XScreenSaver makes one.
  std::string MakeWindow() {
    if (std::string why = StartDisplay(800, 600, false); !why.empty()) return why;
    display_ = XOpenDisplay(x().display().c_str());
    if (!display_) return "cannot open " + x().display();
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, kWidth, kHeight, 0,
                                  0, BlackPixel(display_, DefaultScreen(display_)));
    XStoreName(display_, window_, "FOREIGN");
    XMapWindow(display_, window_);
    XSync(display_, False);
    return {};
  }

  // The show in that window, named as the arguments say.
  void StartShow(const std::vector<std::string>& arguments,
                 const test_support::Environment& extra = {}) {
    test_support::WriteBytes(dir_ / "MIDAS.CFG", test_support::NoSoundConfig());
    test_support::WriteBytes(dir_ / "song.mod", test_support::SmallModule());
    test_support::Environment environment = test_support::EmptyHostFolders(host_.path());
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<std::string> argv = {BUMPSHOW_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.insert(argv.end(), {"--only", "plasma", "song.mod"});
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> args;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execv(BUMPSHOW_BINARY, args.data());
      _exit(127);
    }
  }

  // Waits until the middle of the window shows something.
  test_support::Screenshot ShowingShot() {
    test_support::Screenshot shot;
    for (int i = 0; i < 500; ++i) {
      shot = x().Capture("FOREIGN");
      if (shot.width == kWidth && shot.At(kWidth / 2, kHeight / 2) != Rgb{0, 0, 0}) break;
      std::this_thread::sleep_for(20ms);
    }
    return shot;
  }

  // Ends the show as XScreenSaver does; its exit code.
  int Terminate() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string Id() const { return "0x" + ToHex(window_); }
  static std::string ToHex(unsigned long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  test_support::ScratchFolder dir_;
  test_support::ScratchFolder host_;
  pid_t pid_ = -1;
};

TEST_F(ForeignWindowTest, FillsTheWindowAt4To3AndEndsOnSigterm) {
  struct Case {
    const char* name;
    bool root;  // --root with XSCREENSAVER_WINDOW, as XScreenSaver 6 runs hacks
  };
  if (const std::string why = MakeWindow(); !why.empty()) GTEST_SKIP() << why;
  for (const Case c : {Case{"--window-id", false}, Case{"--root", true}}) {
    SCOPED_TRACE(c.name);
    if (c.root)
      StartShow({"--root"}, {{"XSCREENSAVER_WINDOW", Id()}});
    else
      StartShow({"--window-id", Id()});
    const test_support::Screenshot shot = ShowingShot();
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    // Black on either side of the 320 x 240 picture; the plasma's colours
    // over most of it.
    int bars = 0, lit = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool black = shot.At(x, y) == Rgb{0, 0, 0};
        if (x < 80 || x >= 400)
          bars += black ? 0 : 1;
        else
          lit += black ? 0 : 1;
      }
    }
    EXPECT_EQ(bars, 0);
    EXPECT_GT(lit, 320 * 240 / 2);
    EXPECT_EQ(Terminate(), 0);
    // The window is the test's, as it was.
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display_, window_, &attributes), 0);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.map_state, IsViewable);
    // Nothing written: the folders hold what the test put there.
    EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"MIDAS.CFG", "song.mod"}));
    EXPECT_EQ(Entries(host_.path() / "config"), std::vector<std::string>{});
    XClearWindow(display_, window_);
    XSync(display_, False);
  }
}

}  // namespace
}  // namespace machine
