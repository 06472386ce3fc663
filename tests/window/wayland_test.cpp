// The real programs on a Wayland compositor without a GPU: weston on its X11
// backend, on a private X server. The show's window opens and its picture
// moves; sndconf's window (it has no terminal) opens and ends on a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"
#include "window_fixture.h"

namespace machine {
namespace {

using namespace std::chrono_literals;

class WaylandTest : public test_support::WindowTest {
 protected:
  void TearDown() override {
    for (pid_t* pid : {&program_, &compositor_}) {
      if (*pid <= 0) continue;
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
    }
    WindowTest::TearDown();
  }

  // Starts weston on a private X server; why not, when it cannot.
  std::string StartCompositor() {
    if (std::string why = StartDisplay(1024, 768, false); !why.empty()) return why;
    if (x().Run("command -v weston").empty()) return "weston is not installed";
    std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all);
    compositor_ = fork();
    if (compositor_ == 0) {
      setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
      if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
        _exit(126);
      execlp("weston", "weston", "--backend=x11-backend.so", "--socket=bumpshow-test",
             "--width=800", "--height=600", "--idle-time=0", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 250; ++i) {
      if (std::filesystem::exists(runtime_ / "bumpshow-test")) {
        std::this_thread::sleep_for(200ms);  // its shell starts
        return {};
      }
      std::this_thread::sleep_for(20ms);
    }
    return "weston did not start";
  }

  // Runs a program on the compositor in the scratch folder, its stdin no
  // terminal, with No Sound.
  void Start(const std::vector<std::string>& argv) {
    test_support::WriteBytes(dir_ / "MIDAS.CFG", test_support::NoSoundConfig());
    test_support::WriteBytes(dir_ / "song.mod", test_support::SmallModule());
    const auto environment = test_support::EmptyHostFolders(host_.path());
    // sndconf's text screen needs the font.
    std::filesystem::copy_file(std::filesystem::path(BUMPSHOW_RUN_DIR) / "default8x16.psf.gz",
                               host_ / "data" / "default8x16.psf.gz");
    program_ = fork();
    if (program_ == 0) {
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
      setenv("WAYLAND_DISPLAY", "bumpshow-test", 1);
      setenv("SDL_VIDEODRIVER", "wayland", 1);
      // Mesa's drivers behind the compositor's renderer leave allocations no
      // suppression can name (in a sanitized build).
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      unsetenv("DISPLAY");
      if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("stderr.txt", "w", stderr) ||
          !std::freopen("/dev/null", "w", stdout))
        _exit(126);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  // The program's exit code once it ends (a signal first when asked), -1 if
  // it is still running after the deadline.
  int Wait(std::chrono::seconds deadline, bool terminate = false) {
    if (program_ <= 0) return -1;
    if (terminate) kill(program_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (waitpid(program_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) return -1;
      std::this_thread::sleep_for(20ms);
    }
    program_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Stderr() {
    const auto bytes = test_support::ReadBytes(dir_ / "stderr.txt");
    return {bytes.begin(), bytes.end()};
  }

  test_support::ScratchFolder dir_, host_, runtime_;
  pid_t compositor_ = -1, program_ = -1;
};

TEST_F(WaylandTest, TheShowsWindowOpensAndItsPictureMoves) {
  if (const std::string why = StartCompositor(); !why.empty()) GTEST_SKIP() << why;
  Start({BUMPSHOW_BINARY, "--nosound", "--only", "plasma", "song.mod"});
  // The compositor's output, on the X server, shows the plasma moving.
  bool moved = false;
  test_support::Screenshot before = x().CaptureScreen();
  for (int i = 0; i < 100 && !moved; ++i) {
    std::this_thread::sleep_for(50ms);
    const test_support::Screenshot now = x().CaptureScreen();
    moved = !before.pixels.empty() && now.pixels != before.pixels;
    before = now;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(Wait(30s), 0) << Stderr();
  // Nothing of its own to say (the compositor's libraries may say theirs).
  EXPECT_EQ(Stderr().find("bumpshow:"), std::string::npos) << Stderr();
}

TEST_F(WaylandTest, SndconfsWindowOpens) {
  if (const std::string why = StartCompositor(); !why.empty()) GTEST_SKIP() << why;
  Start({SNDCONF_BINARY, "song.mod"});
  // Its dialog waits for keys: still there after a while, then a signal ends it.
  EXPECT_EQ(Wait(2s), -1) << Stderr();
  EXPECT_EQ(Wait(10s, true), 0) << Stderr();
  EXPECT_EQ(Stderr().find("sndconf:"), std::string::npos) << Stderr();
}

}  // namespace
}  // namespace machine
