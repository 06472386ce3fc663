// The real bumpshow on a desktop: the screen saved by F12, and a pause.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/png_file.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"
#include "support/wait.h"
#include "window_fixture.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// Runs the program as a child process. The test drives it with xdotool keys and reads it back
// through screenshots, files in dir_ and the child's redirected stderr. A pid_ above zero means a
// child that still has to be reaped.
class ShowWindowTest : public test_support::WindowTest {
 protected:
  void TearDown() override {
    // Stop has already reaped the child and set pid_ to -1 when a test ran to its end; after a
    // failed ASSERT the child is still there. It goes before the base class closes the X server it
    // draws on.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    WindowTest::TearDown();
  }

  // Starts the show in the scratch folder, with No Sound, and waits for
  // its window.
  std::string StartShow() {
    if (std::string why = StartDisplay(1280, 1024, true); !why.empty()) return why;
    if (x().Run("command -v xdotool").empty()) return "xdotool is not installed";
    test_support::WriteBytes(dir_ / "MIDAS.CFG", test_support::NoSoundConfig());
    test_support::WriteBytes(dir_ / "song.mod", test_support::SmallModule());
    const auto environment = test_support::EmptyHostFolders(host_.path());
    pid_ = fork();
    if (pid_ == 0) {
      // The child leaves by _exit, so it neither flushes the test's copied stdio buffers nor runs
      // its exit handlers.
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      if (!std::freopen("stderr.txt", "w", stderr) || !std::freopen("/dev/null", "w", stdout))
        _exit(126);
      execl(BUMPSHOW_BINARY, BUMPSHOW_BINARY, "--window", "640x480", "song.mod",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // WindowSize gives 0 x 0 while there is no window. A show that opens none is a failure, not a
    // reason to skip, so the empty string is returned all the same.
    if (!test_support::WaitUntil([&] { return x().WindowSize("BUMPSHOW").first == 640; }))
      ADD_FAILURE() << "no window";
    return {};
  }

  test_support::Screenshot Shot() { return x().Capture("BUMPSHOW"); }
  void Key(const std::string& key) { x().Run("xdotool key --clearmodifiers " + key); }
  std::string Stderr() {
    const auto bytes = test_support::ReadBytes(dir_ / "stderr.txt");
    return {bytes.begin(), bytes.end()};
  }
  // Ends the show as a signal does; its exit code.
  int Stop() {
    // SIGTERM lets the program end by its own path. Death by the signal itself gives -1, as it
    // leaves no exit code.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  test_support::ScratchFolder dir_;
  test_support::ScratchFolder host_;
  pid_t pid_ = -1;
};

TEST_F(ShowWindowTest, HasItsIconPausesAndSavesTheScreenAtTheFirstFreeNumber) {
  if (const std::string why = StartShow(); !why.empty()) GTEST_SKIP() << why;
  // The show's own icon, 64x64.
  const std::vector<std::uint64_t> icon = x().Cardinals("BUMPSHOW", "_NET_WM_ICON");
  // Width and height, then one word for each pixel: 2 + 4096 = 4098.
  ASSERT_EQ(icon.size(), 2u + 64 * 64);
  EXPECT_EQ(icon[0], 64u);
  EXPECT_EQ(icon[1], 64u);
  const test_support::Screenshot first = Shot();
  ASSERT_TRUE(test_support::WaitUntil([&] { return Shot().pixels != first.pixels; }))
      << "the show moves";
  // Takes the first number, so saving has to go on to 0002; its five bytes are checked below to be
  // untouched.
  test_support::WriteText(dir_ / "bumpshow-0001.png", "taken");

  // Paused once three screenshots in a row are the same.
  Key("Pause");
  test_support::Screenshot paused = Shot();
  int same = 0;
  ASSERT_TRUE(test_support::WaitUntil([&] {
    test_support::Screenshot now = Shot();
    // A different shot sets the count back and becomes the new reference: after a first A, the
    // shots B, B, B count 0, 1, 2. At the end paused holds the still picture.
    same = now.pixels == paused.pixels ? same + 1 : 0;
    paused = std::move(now);
    return same == 2;
  })) << "the picture stops";
  // Twice the same paused screen, after the name already taken.
  Key("F12");
  Key("Print");
  ASSERT_TRUE(test_support::WaitUntil([&] { return fs::exists(dir_ / "bumpshow-0003.png"); }))
      << Stderr();
  EXPECT_EQ(Shot().pixels, paused.pixels) << "the picture stays while the screen is saved";
  const test_support::Png second = test_support::ReadPng(dir_ / "bumpshow-0002.png");
  ASSERT_TRUE(second.valid) << Stderr();
  // The file holds the 320x200 picture, not the 640x480 window. With the densities below, 320 / 6
  // by 200 / 5 units is 4 to 3, the window's shape.
  EXPECT_EQ(second.width, 320u);
  EXPECT_EQ(second.height, 200u);
  EXPECT_EQ(second.bit_depth, 8);
  EXPECT_EQ(second.colour_type, test_support::kPngIndexed);
  EXPECT_EQ(second.palette.size(), 768u);
  // Pixels 5 wide to 6 high: 6 to 5 pixels a unit across and down.
  EXPECT_EQ(second.x_per_unit, 6u);
  EXPECT_EQ(second.y_per_unit, 5u);
  EXPECT_EQ(test_support::ReadBytes(dir_ / "bumpshow-0003.png"),
            test_support::ReadBytes(dir_ / "bumpshow-0002.png"));
  EXPECT_EQ(test_support::ReadBytes(dir_ / "bumpshow-0001.png").size(), 5u);
  EXPECT_NE(Stderr().find("bumpshow: screen saved to bumpshow-0002.png\n"), std::string::npos)
      << Stderr();

  Key("p");
  EXPECT_TRUE(test_support::WaitUntil([&] { return Shot().pixels != paused.pixels; }))
      << "going on";
  EXPECT_EQ(Stop(), 0);
}

}  // namespace
}  // namespace machine
