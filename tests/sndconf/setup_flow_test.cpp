#include "setup/setup_flow.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/frontend.h"
#include "platform/run.h"

namespace {

using testing_support::Bytes;
using testing_support::kBlaster16Config;
using testing_support::kNoSoundConfig;
using testing_support::ReadBytes;

constexpr int kEnter = 13;
constexpr int kEsc = 27;

// The headless machine's keys are all queued up front.
class SetupFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    testing_support::WriteModule("song.mod");
    machine::ResetMachine();
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  int Run(std::vector<std::string> arguments, const std::vector<int>& keys) {
    arguments.insert(arguments.begin(), "sndconf");
    for (int key : keys) {
      if (key < 0) {
        machine::PushExtendedKey(-key);
      } else {
        machine::PushKey(key);
      }
    }
    return machine::RunProgram(std::make_unique<machine::VirtualFrontend>(),
                               [&] { return setup::RunSetup(arguments); });
  }

  testing_support::ScratchDir dir_;
  std::filesystem::path previous_;
};

constexpr int kUp = -machine::kScanUp;
constexpr int kDown = -machine::kScanDown;

TEST_F(SetupFlowTest, ConfirmedNoSoundIsWrittenAndPlayed) {
  // From the detected Sound Blaster 16 down to No Sound; Enter ends the play.
  EXPECT_EQ(Run({"song.mod"}, {kDown, kEnter, kEnter}), 0);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), kNoSoundConfig);
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration written to MIDAS.CFG\nPlaying - press Enter to stop\n");
}

TEST_F(SetupFlowTest, FullAnswersAreWrittenAsSevenWords) {
  // Sound Blaster 16: port 230h, IRQ 7, DMA 3, 22050 Hz, 8-bit stereo.
  EXPECT_EQ(Run({}, {kEnter, kDown, kEnter, kDown, kEnter, kUp, kEnter, kUp, kUp, kUp, kEnter, kUp,
                     kEnter}),
            0);
  const Bytes expected = {0x03, 0x00, 0x05, 0x00, 0x30, 0x02, 0x07,
                          0x00, 0x03, 0x00, 0x22, 0x56, 0x06, 0x00};
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), expected);
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration written to MIDAS.CFG\nNo module file given - nothing to test-play\n");
}

TEST_F(SetupFlowTest, SavingKeepsTheRestOfALongerFile) {
  Bytes file(20, 0xEE);
  testing_support::WriteBytes("MIDAS.CFG", file);
  EXPECT_EQ(Run({}, {kDown, kEnter}), 0);
  std::copy(kNoSoundConfig.begin(), kNoSoundConfig.end(), file.begin());
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), file);
}

TEST_F(SetupFlowTest, CancelKeepsAnExistingFileAndPlaysWithIt) {
  testing_support::WriteBytes("MIDAS.CFG", kBlaster16Config);
  EXPECT_EQ(Run({"song.mod"}, {kEsc, 'o', 'k', kEnter}), 0);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), kBlaster16Config);
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration NOT saved\nPlaying - press Enter to stop\nok\n");
}

TEST_F(SetupFlowTest, CancelWithoutAFileEndsWithTheNotFoundLine) {
  EXPECT_EQ(Run({"song.mod"}, {kEnter, kEnter, kEsc}), 1);
  EXPECT_FALSE(std::filesystem::exists("MIDAS.CFG"));
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration NOT saved\nConfiguration file not found - run SNDCONF.EXE\n");
}

TEST_F(SetupFlowTest, MissingModuleIsAKitErrorAfterTheSave) {
  EXPECT_EQ(Run({"nothing.mod"}, {kDown, kEnter}), 1);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), kNoSoundConfig);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: File does not exist\n");
}

TEST_F(SetupFlowTest, AQuitDuringTheDialogLeavesNoScreenBehind) {
  machine::RequestQuit();
  EXPECT_EQ(Run({"song.mod"}, {}), 0);
  EXPECT_FALSE(std::filesystem::exists("MIDAS.CFG"));
  EXPECT_EQ(machine::TextScreenAsUtf8(), "");
}

}  // namespace
