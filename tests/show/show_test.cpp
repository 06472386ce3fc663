// BUMPSHOW's own failure paths on the real program. None of them shows a
// picture, so they run without a display and must open no window.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::pair<std::string, std::string>> kNoDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};

class ShowTest : public ::testing::Test {
 protected:
  // No Sound, the device that needs no host audio.
  void WriteConfig() {
    test_support::WriteBytes(dir_ / "MIDAS.CFG", test_support::NoSoundConfig());
  }
  void TearDown() override {
    if (HasFailure()) scratch_.Keep();
  }
  void Write(const std::string& name, const std::string& bytes) {
    test_support::WriteText(dir_ / name, bytes);
  }
  test_support::RunResult Bumpshow(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BUMPSHOW_BINARY);
    auto environment = test_support::EmptyHostFolders(host_.path());
    environment.insert(environment.end(), kNoDisplay.begin(), kNoDisplay.end());
    return test_support::RunIn(dir_, arguments, environment);
  }
  test_support::ScratchFolder scratch_;
  test_support::ScratchFolder host_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(ShowTest, WrongArgumentCountPrintsTheUsage) {
  WriteConfig();
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{}, {"song.mod", "other.mod"}}) {
    const auto result = Bumpshow(arguments);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.out, "Usage:  BUMPSHOW   <filename>\n");
    EXPECT_EQ(result.err, "");
  }
}

// The DOS text on stdout; a line on stderr names the file or where it was
// looked for.
TEST_F(ShowTest, MissingConfigurationNeverOpensTheModule) {
  Write("song.mod", std::string(2000, 'x'));
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (dir_ / "song.mod").c_str(), IN_OPEN), 0);

  const std::string folders = "'" + (host_.path() / "config" / "bumpshow").string() + "', '" +
                              (host_.path() / "data").string() + "'";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"song.mod"}, "bumpshow: 'MIDAS.CFG': not found in '.', " + folders + "\n"},
      {{"-c", "nowhere.cfg", "song.mod"}, "bumpshow: 'nowhere.cfg': No such file or directory\n"},
  };
  for (const auto& [arguments, err] : cases) {
    const auto result = Bumpshow(arguments);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "Configuration file not found - run SNDCONF.EXE\n");
    EXPECT_EQ(result.err, err);
  }

  char events[256];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the module was opened";
  close(watch);
}

TEST_F(ShowTest, ModuleFailuresAreReportedByTheSoundKit) {
  WriteConfig();
  std::string not_a_module(2000, '\0');
  not_a_module.replace(1080, 4, "RIFF");
  Write("noise.mod", not_a_module);
  std::string cut_short(1500, '\0');  // a header whose one pattern is not there
  cut_short.replace(1080, 4, "M.K.");
  cut_short[950] = 1;  // song length
  Write("short.mod", cut_short);
  // A name longer than the 255 characters a DOS buffer held.
  const std::string deep =
      std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
  fs::create_directories(dir_ / deep);
  struct Case {
    std::string module;
    std::string message;
    std::string err;
  };
  const Case cases[] = {
      {"missing.mod", "MIDAS Error: File does not exist\n",
       "bumpshow: 'missing.mod': not found in '.', '" + (host_.path() / "data").string() + "'\n"},
      {deep + "/missing.mod", "MIDAS Error: File does not exist\n",
       "bumpshow: '" + deep + "/missing.mod': No such file or directory\n"},
      {"noise.mod", "MIDAS Error: Invalid module file\n",
       "bumpshow: 'noise.mod': not a ProTracker module\n"},
      {"short.mod", "MIDAS Error: Unexpected end of file\n", "bumpshow: 'short.mod': cut short\n"},
  };
  for (const auto& c : cases) {
    const auto result = Bumpshow({c.module});
    EXPECT_EQ(result.code, 1) << c.module;
    EXPECT_EQ(result.out, c.message) << c.module;
    EXPECT_EQ(result.err, c.err) << c.module;
  }
}

TEST_F(ShowTest, WithoutADisplayTheShowEndsWithOneLine) {
  // A card that plays on the host's audio: the missing display is all that
  // is said, not a warning about the audio first.
  test_support::WriteBytes(dir_ / "MIDAS.CFG", test_support::SoundBlaster16Config());
  test_support::WriteBytes(dir_ / "song.mod", test_support::SmallModule());
  const auto result = Bumpshow({"song.mod"});
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.err.rfind("bumpshow: cannot open a window: ", 0), 0u) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

}  // namespace
