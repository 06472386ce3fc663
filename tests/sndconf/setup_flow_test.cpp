/*
 * Runs setup::RunSetup in process on the headless machine and checks what it leaves behind: the
 * exit code, the bytes of MIDAS.CFG and the text screen. Each test starts on a reset machine in a
 * scratch folder that holds song.mod. Whatever the program is to meet, such as an older
 * configuration, a quit or host folders, is set up before Run, which queues the keys and returns
 * only when the program has ended.
 */
#include "setup/setup_flow.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>

#include "platform/files.h"
#include "platform/frontend.h"
#include "platform/messages.h"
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
    // Comes first because the tests name song.mod and MIDAS.CFG relative to the current folder.
    dir_.MakeCurrent();
    test_support::WriteBytes("song.mod", test_support::SmallModule());
    machine::ResetMachine();
  }

  int Run(std::vector<std::string> arguments, const std::vector<int>& keys) {
    // Stands in for the program name, so tests list only the real arguments.
    arguments.insert(arguments.begin(), "sndconf");
    for (int key : keys) {
      // The sign tells the two kinds of key apart: kDown is the negated scan code and goes in as
      // an extended key, while 13 goes in as plain Enter.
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

constexpr int kUp = -machine::kScanUp;
constexpr int kDown = -machine::kScanDown;

// No Sound asks nothing further, so the second Enter already belongs to the play.
TEST_F(SetupFlowTest, ConfirmedNoSoundIsWrittenAndPlayed) {
  // From the detected Sound Blaster 16 down to No Sound; Enter ends the play.
  EXPECT_EQ(Run({"song.mod"}, {kDown, kEnter, kEnter}), 0);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), test_support::NoSoundConfig());
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration written to MIDAS.CFG\nPlaying - press Enter to stop\n");
}

// Each of the six Enters closes one question: card, port, IRQ, DMA, mixing rate, output mode. The
// arrows before it move away from the preselected entry.
TEST_F(SetupFlowTest, FullAnswersAreWrittenAsSevenWords) {
  // Sound Blaster 16: port 230h, IRQ 7, DMA 3, 22050 Hz, 8-bit stereo.
  EXPECT_EQ(Run({}, {kEnter, kDown, kEnter, kDown, kEnter, kUp, kEnter, kUp, kUp, kUp, kEnter, kUp,
                     kEnter}),
            0);
  // Words are stored low byte first: 30 02 is port 230h, and 22 56 is 5622h, or 22050.
  const Bytes expected = {0x03, 0x00, 0x05, 0x00, 0x30, 0x02, 0x07,
                          0x00, 0x03, 0x00, 0x22, 0x56, 0x06, 0x00};
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), expected);
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration written to MIDAS.CFG\nNo module file given - nothing to test-play\n");
}

TEST_F(SetupFlowTest, SavingOverALongerFileLeavesExactlyTheSevenWords) {
  // Without truncation, 986 of these bytes would remain after the 14 new ones.
  test_support::WriteBytes("MIDAS.CFG", Bytes(1000, 0xEE));
  EXPECT_EQ(Run({}, {kDown, kEnter}), 0);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), test_support::NoSoundConfig());
}

TEST_F(SetupFlowTest, CancelKeepsAnExistingFileAndPlaysWithIt) {
  test_support::WriteBytes("MIDAS.CFG", test_support::SoundBlaster16Config());
  EXPECT_EQ(Run({"song.mod"}, {kEsc, 'o', 'k', kEnter}), 0);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), test_support::SoundBlaster16Config());
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration NOT saved\nPlaying - press Enter to stop\nok\n");
}

// Card and port are accepted and the IRQ question is cancelled: answers already given are dropped
// too.
TEST_F(SetupFlowTest, CancelWithoutAFileEndsWithTheNotFoundLine) {
  EXPECT_EQ(Run({"song.mod"}, {kEnter, kEnter, kEsc}), 1);
  EXPECT_FALSE(std::filesystem::exists("MIDAS.CFG"));
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "Configuration NOT saved\nConfiguration file not found - run SNDCONF.EXE\n");
}

// The configuration stays saved although the play fails, and the screen holds the error alone.
TEST_F(SetupFlowTest, MissingModuleIsAKitErrorAfterTheSave) {
  EXPECT_EQ(Run({"nothing.mod"}, {kDown, kEnter}), 1);
  EXPECT_EQ(ReadBytes("MIDAS.CFG"), test_support::NoSoundConfig());
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: File does not exist\n");
}

// A MIDAS.CFG that is a link is written through only where that is safe,
// and one that is no regular file is refused at once (a FIFO would wait for
// a reader): the line after the DOS text names it and says why.
TEST_F(SetupFlowTest, LinksAndDevicesAtTheConfigurationAreWrittenOnlyWhereSafe) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX links, owners and FIFOs";
#else
  namespace fs = std::filesystem;
  const fs::path shared = dir_.path() / "shared";  // as /tmp: everyone writes, sticky
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const fs::path victim = dir_.path() / "victim.cfg";
  struct Case {
    const char* name;
    // Returns void because the ASSERT macros used inside need that.
    std::function<void(const fs::path&)> plant;  // makes MIDAS.CFG in shared
    bool written;
    std::string why;
  };
  // lchown changes the owner of the link itself; chown would follow it to the victim.
  const Case cases[] = {
      {"another user's link",
       [&](const fs::path& at) {
         fs::create_symlink(victim, at);
         ASSERT_EQ(::lchown(at.c_str(), 4242, 4242), 0);
       },
       false, "a link of another user's in a folder that everyone can write"},
      {"the user's own link", [&](const fs::path& at) { fs::create_symlink(victim, at); }, true,
       ""},
      {"a FIFO", [&](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false,
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine::ResetMachine();
    const fs::path config = shared / "MIDAS.CFG";
    // Removes the link, not its target, and frees the name for the next plant.
    fs::remove(config);
    // Written afresh for each case, as a write through the link replaces it.
    test_support::WriteBytes(victim, {'k', 'e', 'e', 'p'});
    c.plant(config);
    machine::HostFolders folders;
    folders.config_file = config;  // -c FILE
    machine::SetHostFolders(folders);
    machine::CapturedMessages messages;
    const int code = Run({}, {kDown, kEnter});
    // Undone before the checks, so that the path does not carry over into later runs.
    machine::SetHostFolders({});
    const Bytes kept = {'k', 'e', 'e', 'p'};
    EXPECT_EQ(ReadBytes(victim), c.written ? test_support::NoSoundConfig() : kept);
    if (c.written) {
      EXPECT_EQ(code, 0) << messages.text();
      // The write went through the link and did not put a new file in its place.
      EXPECT_TRUE(fs::is_symlink(config));
      continue;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: Unable to write file\n");
    EXPECT_NE(messages.text().find("'" + config.string() + "': " + c.why), std::string::npos)
        << messages.text();
  }
#endif
}

TEST_F(SetupFlowTest, AQuitDuringTheDialogLeavesNoScreenBehind) {
  // No keys are queued, so the quit alone ends the dialog, with code 0 where a cancel without a
  // file gives 1.
  machine::RequestQuit();
  EXPECT_EQ(Run({"song.mod"}, {}), 0);
  EXPECT_FALSE(std::filesystem::exists("MIDAS.CFG"));
  EXPECT_EQ(machine::TextScreenAsUtf8(), "");
}

}  // namespace
