/*
 * Checks how the seven stored sound settings travel between the global soundConfig and a 14-byte
 * file of 16-bit words. The tests fill soundConfig, save, and compare the whole file byte by byte,
 * or write bytes, load, and look at the fields. Loading and saving report failure by ending the
 * program, so those calls run inside ExitCodeOf, and the message is then read from the text
 * screen. soundConfig, the screen and the host folders are global state, which is why SoundTest
 * resets the machine and the defaults before each test.
 */
#include "soundcfg/config_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "platform/messages.h"
#include "support.h"
#include "support/full_disk.h"

namespace test_support {
namespace {

using sound::soundConfig;
using soundcfg::LoadSoundConfig;
using soundcfg::SaveSoundConfig;

// Seven words, low byte first: device 3, card type 5, port 0x0220, irq 5, dma 1, rate 0xAC44 =
// 44100, output mode 10.
const std::vector<std::uint8_t> kExample = {0x03, 0x00, 0x05, 0x00, 0x20, 0x02, 0x05,
                                            0x00, 0x01, 0x00, 0x44, 0xAC, 0x0A, 0x00};

// Lists the fields in the file's word order. Widening to int keeps a signed -1 apart from the
// unsigned rate 65535, although both are stored as FF FF.
std::vector<int> StoredFields() {
  const auto& c = soundConfig;
  return {c.deviceNumber, c.cardType, c.port, c.irq, c.dma, c.mixingRate, c.outputMode};
}

using ConfigFileTest = SoundTest;

TEST_F(ConfigFileTest, SavesTheExampleBytesAndReadsThemBack) {
  soundConfig.deviceNumber = 3;
  soundConfig.cardType = 5;
  soundConfig.port = 0x220;
  soundConfig.irq = 5;
  soundConfig.dma = 1;
  soundConfig.mixingRate = 44100;
  soundConfig.outputMode = sound::kModeStereo | sound::kMode16Bit;
  SaveSoundConfig(Path("MIDAS.CFG"));
  EXPECT_EQ(ReadBytes(Path("MIDAS.CFG")), kExample);

  // Puts the defaults back first, so that the values compared below can only have come from the
  // file.
  sound::SoundSetDefaults();
  LoadSoundConfig(Path("MIDAS.CFG"));
  EXPECT_EQ(StoredFields(), (std::vector<int>{3, 5, 0x220, 5, 1, 44100, 10}));
  EXPECT_EQ(soundConfig.amplification, -1);  // not stored
}

// Port, irq and dma keep the -1 of the fixture's defaults. They and the rate 65535 give the same
// bytes, so only the type of the field tells them apart on reading.
TEST_F(ConfigFileTest, RoundTripKeepsMinusOneAndExtremes) {
  soundConfig.deviceNumber = 4;
  soundConfig.cardType = 1;
  soundConfig.mixingRate = 65535;
  soundConfig.outputMode = 0;
  SaveSoundConfig(Path("MIDAS.CFG"));
  EXPECT_EQ(ReadBytes(Path("MIDAS.CFG")),
            (std::vector<std::uint8_t>{4, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0, 0}));
  sound::SoundSetDefaults();
  LoadSoundConfig(Path("MIDAS.CFG"));
  EXPECT_EQ(StoredFields(), (std::vector<int>{4, 1, -1, -1, -1, 65535, 0}));
}

TEST_F(ConfigFileTest, SavingOverALongerFileLeavesTheSevenWordsAlone) {
  // Far longer than the 14 bytes a save produces. Comparing the whole file shows that no 0xEE tail
  // is left behind the seven words.
  WriteBytes(Path("MIDAS.CFG"), std::vector<std::uint8_t>(1000, 0xEE));
  soundConfig = {3, 5, 0x220, 5, 1, 44100, 10, 0, -1};
  SaveSoundConfig(Path("MIDAS.CFG"));
  EXPECT_EQ(ReadBytes(Path("MIDAS.CFG")), kExample);
}

TEST_F(ConfigFileTest, AFullDiskLeavesTheOldFileAsItWasAndNothingElse) {
  for (const bool old_file : {true, false}) {
    SCOPED_TRACE(old_file ? "over an old file" : "a new file");
    // Each round mounts its own disk on its own folder, and the destructor unmounts it at the end
    // of the round.
    test_support::FullDisk disk(dir_ / (old_file ? "over" : "new"));
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    const std::string path = (dir_ / (old_file ? "over" : "new") / "MIDAS.CFG").string();
    // The old file has to be written before Fill, which leaves no room for it.
    if (old_file) WriteBytes(path, kExample);
    disk.Fill();
    // These values differ from kExample in bytes 0 and 2, so an old file that was even partly
    // overwritten would show.
    soundConfig.deviceNumber = 4;
    soundConfig.cardType = 1;
    // The screen is compared as a whole below, so each round starts from a freshly set text mode
    // and does not see the previous round's message.
    machine::SetVideoMode(machine::kModeText);
    EXPECT_EQ(ExitCodeOf([&] { SaveSoundConfig(path); }), 1);
    EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: Disk full\n");
    if (old_file) {
      EXPECT_EQ(ReadBytes(path), kExample);
      // Names come sorted by byte value, capitals before small letters. The exact list also proves
      // that the failed save left no extra file.
      EXPECT_EQ(disk.Names(), (std::vector<std::string>{"MIDAS.CFG", "filler"}));
    } else {
      EXPECT_EQ(disk.Names(), std::vector<std::string>{"filler"});
    }
  }
}

TEST_F(ConfigFileTest, RunFromTheDataFolderItsFileIsReadButNeverWritten) {
  WriteBytes(Path("MIDAS.CFG"), kExample);
  // With the current folder equal to the data folder, the bare name MIDAS.CFG refers to the data
  // folder's own file.
  dir_.MakeCurrent();
  machine::HostFolders folders;
  folders.data = dir_.path();
  folders.user_config = dir_ / "user";
  machine::SetHostFolders(folders);
  LoadSoundConfig("MIDAS.CFG");
  EXPECT_EQ(soundConfig.deviceNumber, 3);
  soundConfig.deviceNumber = 4;
  soundConfig.cardType = 1;
  // The save returns the path it really wrote, here in the user's folder rather than the current
  // one.
  EXPECT_EQ(SaveSoundConfig("MIDAS.CFG"), (dir_ / "user" / "MIDAS.CFG").string());
  EXPECT_EQ(ReadBytes(Path("MIDAS.CFG")), kExample);
  EXPECT_EQ(ReadBytes(dir_ / "user" / "MIDAS.CFG")[0], 4);

  // With no folder of the user's there is nowhere to write.
  folders.user_config.clear();
  machine::SetHostFolders(folders);
  machine::SetVideoMode(machine::kModeText);
  EXPECT_EQ(ExitCodeOf([&] { SaveSoundConfig("MIDAS.CFG"); }), 1);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: Unable to write file\n");
  EXPECT_EQ(ReadBytes(Path("MIDAS.CFG")), kExample);
  machine::CapturedMessages messages;
  machine::WriteKeptMessages();
  EXPECT_NE(messages.text().find("MIDAS.CFG': the current folder is the package's data folder"),
            std::string::npos)
      << messages.text();
}

TEST_F(ConfigFileTest, ShortFileEndsWithUnexpectedEndAndStaysAsItWas) {
  // Seven bytes hold three whole words and half of the fourth: device, card type and port are
  // complete, irq is cut in the middle.
  const std::vector<std::uint8_t> shortFile(kExample.begin(), kExample.begin() + 7);
  WriteBytes(Path("MIDAS.CFG"), shortFile);
  EXPECT_EQ(ExitCodeOf([&] { LoadSoundConfig(Path("MIDAS.CFG")); }), 1);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: Unexpected end of file\n");
  EXPECT_EQ(ReadBytes(Path("MIDAS.CFG")), shortFile);
  // The words read whole before the end hold the file's values.
  EXPECT_EQ(soundConfig.deviceNumber, 3);
  EXPECT_EQ(soundConfig.port, 0x220);
  // The lone low byte 05 of irq must not reach the field, which keeps its default of -1.
  EXPECT_EQ(soundConfig.irq, -1);
  machine::CapturedMessages messages;
  machine::WriteKeptMessages();
  EXPECT_EQ(
      messages.text(),
      machine::MessageLine(machine::Quoted(Path("MIDAS.CFG")), "shorter than its 14 bytes") + "\n");
}

TEST_F(ConfigFileTest, FileFailuresReportTheirCodes) {
  EXPECT_EQ(ExitCodeOf([&] { LoadSoundConfig(Path("MISSING.CFG")); }), 1);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: File does not exist\n");
  EXPECT_EQ(ExitCodeOf([&] { SaveSoundConfig(Path("no-such-folder/MIDAS.CFG")); }), 1);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: Unable to write file\n");
}

TEST_F(ConfigFileTest, RefusesDevicesAndCardTypesOutsideTheList) {
  struct Case {
    std::int16_t deviceNumber, cardType;
    bool accepted;
  };
  // Device 3 takes card types 0 and 5 but not 6 or -2; devices 0 and 4 take 1 but not 2. Devices
  // -2 and 5 are refused even with card type -1, and device -1 is refused with card type 6.
  const Case cases[] = {
      {-1, -1, true},  {4, 1, true},  {3, 5, true},  {3, 0, true},  {0, 1, true},   {5, -1, false},
      {-2, -1, false}, {3, 6, false}, {0, 2, false}, {4, 2, false}, {3, -2, false}, {-1, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deviceNumber << "/" << c.cardType);
    std::vector<std::uint8_t> bytes = kExample;
    // Only the first two words change, low byte first: -2 becomes FE FF. The other five stay
    // valid, so a refusal can only come from this pair.
    bytes[0] = static_cast<std::uint8_t>(c.deviceNumber);
    bytes[1] = static_cast<std::uint8_t>(c.deviceNumber >> 8);
    bytes[2] = static_cast<std::uint8_t>(c.cardType);
    bytes[3] = static_cast<std::uint8_t>(c.cardType >> 8);
    WriteBytes(Path("MIDAS.CFG"), bytes);
    machine::SetVideoMode(machine::kModeText);
    // ExitCodeOf gives -1 when the load returned normally, so -1 stands for an accepted pair.
    EXPECT_EQ(ExitCodeOf([&] { LoadSoundConfig(Path("MIDAS.CFG")); }), c.accepted ? -1 : 1);
    EXPECT_EQ(machine::TextScreenAsUtf8(),
              c.accepted ? "" : "MIDAS Error: Invalid function arguments\n");
    machine::CapturedMessages messages;
    machine::WriteKeptMessages();
    EXPECT_EQ(messages.text(),
              c.accepted ? ""
                         : machine::MessageLine(machine::Quoted(Path("MIDAS.CFG")),
                                                "names no card of the sound device list; run "
                                                "sndconf to choose one") +
                               "\n");
  }
}

}  // namespace
}  // namespace test_support
