/*
 * Drives the setup program from start to end without a terminal or window. Each test queues the
 * keys, runs the program to its end, then checks the exit code, the bytes of MIDAS.CFG and the
 * text left on the screen. The dialog takes keys from the queue first, and what is left goes to
 * the test play, so the order of keys in a list decides which stage gets them.
 */
#include "setup/setup_flow.h"

#include <gtest/gtest.h>

#include "platform/frontend.h"
#include "platform/run.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"

namespace {

using test_support::Bytes;
using test_support::ReadBytes;

constexpr int kEnter = 13;
constexpr int kEsc = 27;

// The headless machine's keys are all queued up front.
class SetupFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeCurrent();
    test_support::WriteBytes("song.mod", test_support::SmallModule());
    machine::ResetMachine();
  }

  // Puts the program name in front as argument 0 and queues the keys before the program starts. A
  // negative key stands for an extended key with that scan code, a positive one for a plain
  // character.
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

  test_support::ScratchFolder dir_;
};

// Negated so that Run can tell scan codes from characters.
constexpr int kUp = -machine::kScanUp;
constexpr int kDown = -machine::kScanDown;

TEST_F(SetupFlowTest, ConfirmedNoSoundIsWrittenAndPlayed) {
  // From the detected Sound Blaster 16 down to No Sound; Enter ends the play.
  EXPECT_EQ(Run({"song.mod"}, {kDown, kEnter, kEnter}), 0);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), test_support::NoSoundConfig());
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration written to MIDAS.CFG\nPlaying - press Enter to stop\n");
}

// The answers in order: Enter keeps the card, Down moves the port from 220h to 230h, Down picks
// IRQ 7, Up picks DMA 3, three Ups reach 22050 Hz, and the last Up picks 8-bit stereo.
TEST_F(SetupFlowTest, FullAnswersAreWrittenAsSevenWords) {
  // Sound Blaster 16: port 230h, IRQ 7, DMA 3, 22050 Hz, 8-bit stereo.
  EXPECT_EQ(Run({}, {kEnter, kDown, kEnter, kDown, kEnter, kUp, kEnter, kUp, kUp, kUp, kEnter, kUp,
                     kEnter}),
            0);
  // Words are stored low byte first: 0x30, 0x02 is 230h and 0x22, 0x56 is 5622h, or 22050.
  const Bytes expected = {0x03, 0x00, 0x05, 0x00, 0x30, 0x02, 0x07,
                          0x00, 0x03, 0x00, 0x22, 0x56, 0x06, 0x00};
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), expected);
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration written to MIDAS.CFG\nNo module file given - nothing to test-play\n");
}

TEST_F(SetupFlowTest, SavingOverALongerFileLeavesExactlyTheSevenWords) {
  // The seven words take 14 bytes; any of the old 1000 left behind them would fail the comparison.
  test_support::WriteBytes("MIDAS.CFG", Bytes(1000, 0xEE));
  EXPECT_EQ(Run({}, {kDown, kEnter}), 0);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), test_support::NoSoundConfig());
}

TEST_F(SetupFlowTest, CancelKeepsAnExistingFileAndPlaysWithIt) {
  test_support::WriteBytes("MIDAS.CFG", test_support::SoundBlaster16Config());
  // Esc ends the dialog, so "o" and "k" reach the test play, which echoes them until Enter.
  EXPECT_EQ(Run({"song.mod"}, {kEsc, 'o', 'k', kEnter}), 0);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), test_support::SoundBlaster16Config());
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration NOT saved\nPlaying - press Enter to stop\nok\n");
}

TEST_F(SetupFlowTest, CancelWithoutAFileEndsWithTheNotFoundLine) {
  // Two questions are answered before Esc; partial answers must not reach the disk.
  EXPECT_EQ(Run({"song.mod"}, {kEnter, kEnter, kEsc}), 1);
  EXPECT_FALSE(std::filesystem::exists("MIDAS.CFG"));
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration NOT saved\nConfiguration file not found - run SNDCONF.EXE\n");
}

TEST_F(SetupFlowTest, MissingModuleIsAKitErrorAfterTheSave) {
  EXPECT_EQ(Run({"nothing.mod"}, {kDown, kEnter}), 1);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), test_support::NoSoundConfig());
  // The save went through, yet the error is the only text left on the screen.
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: File does not exist\n");
}

TEST_F(SetupFlowTest, AQuitDuringTheDialogLeavesNoScreenBehind) {
  // Requested before the program starts and with no keys queued, so only the quit can end the
  // dialog.
  machine::RequestQuit();
  EXPECT_EQ(Run({"song.mod"}, {}), 0);
  EXPECT_FALSE(std::filesystem::exists("MIDAS.CFG"));
  EXPECT_EQ(machine::TextScreenAsUtf8(), "");
}

}  // namespace
