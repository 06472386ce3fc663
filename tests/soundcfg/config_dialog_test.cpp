/*
 * Drives the text-mode configuration dialog with scripted keys and checks both what it shows and
 * what it leaves in soundConfig. Keys are queued first, then RunConfigDialog consumes them while a
 * snapshot of the screen is recorded at each key awaited. Afterwards the tests search the
 * snapshots by title for the questions asked and the entries highlighted. The dialog returns 1
 * when confirmed and 0 when cancelled. Detection runs inside the dialog, so environment changes
 * made after SetUp still count.
 */
#include <gtest/gtest.h>

#include "key_script.h"
#include "sound/sound.h"
#include "soundcfg/config_dialog.h"

namespace {

using namespace soundcfg;
using sound::soundConfig;
using test_support::Cells;
using test_support::CompareRuns;
using test_support::kDown;
using test_support::kUp;
using test_support::Snapshot;

constexpr int kEnter = 13;
constexpr int kEsc = 27;

const char* const kCardTitle = "Select Sound Card";
const char* const kPortTitle = "Select Sound Card I/O Port Address";
const char* const kIrqTitle = "Select Sound Card IRQ Number";
const char* const kDmaTitle = "Select Sound Card DMA Channel Number";
const char* const kRateTitle = "Select mixing rate";
const char* const kModeTitle = "Select output mode";

// Card list entries: 0 UltraSound, 1..3 Pro Audio Spectrum, 4 Windows Sound
// System, 5..9 Sound Blaster, 10 No Sound.
constexpr int kUltraSound = 0;
constexpr int kSoundBlaster16 = 9;
constexpr int kNoSound = 10;

// The key script records into snapshots_ through the reference it is given, and script_ only
// points to the installed script. Tests with several cases call SetUp again to get empty
// snapshots, a new script and default settings for each.
class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    snapshots_.clear();
    script_ = &test_support::InstallKeyScript(snapshots_);
    sound::SoundSetDefaults();
  }
  // Moves from the pre-selection to card entry `entry` and confirms it.
  void ChooseCard(int entry) {
    // The list has 11 entries, so 11 Ups reach the top from wherever detection placed the
    // highlight. This relies on Up staying on the first entry and not wrapping round.
    script_->Repeat(kUp, 11);
    script_->Repeat(kDown, entry);
    script_->Add(kEnter);
  }
  // One question leaves a snapshot for every key it awaits, so neighbouring repeats are merged.
  // Moving down three entries and confirming still yields a single title.
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const Snapshot& s : snapshots_)
      if (titles.empty() || titles.back() != s.Title()) titles.push_back(s.Title());
    return titles;
  }
  // The screen at the first key awaited under the title.
  const Snapshot& At(const std::string& title) const {
    // Taking the first match matters: it shows the pre-selected entry, before any arrow key has
    // moved the highlight.
    for (const Snapshot& s : snapshots_)
      if (s.Title() == title) return s;
    ADD_FAILURE() << "no question " << title;
    // Lets the test go on after the recorded failure; at() throws if no snapshot was taken at all.
    return snapshots_.at(0);
  }

  std::vector<Snapshot> snapshots_;
  test_support::KeyScript* script_ = nullptr;
};

TEST_F(ConfigDialogTest, ScreenHasTitleHelpLineAndWindow) {
  DrawConfigScreen();
  const Snapshot s = test_support::TakeSnapshot();
  // The screen has 25 rows, so a cursor on row 26 or below is out of sight.
  EXPECT_GE(s.cursor_row, 26);
  // Positions are column, then row, both from 1, and a run is a count, a character and an
  // attribute. Twenty blanks put the M in column 21, where the 39-character title begins; it ends
  // in column 59.
  EXPECT_EQ(CompareRuns(s, 1, 1, {{20, ' ', 0x10}, {1, 'M', 0x13}}), "");
  EXPECT_EQ(s.Text(21, 1, 39), "MIDAS Sound System v0.40a configuration");
  EXPECT_EQ(CompareRuns(s, 60, 1, {{21, ' ', 0x10}}), "");  // runs on to (1, 2)
  EXPECT_EQ(CompareRuns(s, 20, 2, {{1, ' ', 0x10}, {39, 0xC4, 0x13}, {1, ' ', 0x10}}), "");
  EXPECT_EQ(s.Text(13, 24, 55), "Use arrows to select, Enter to confirm or Esc to cancel");
  // The help line is 55 characters long from column 13, so column 67 is its last character.
  EXPECT_EQ(s.Attr(67, 24), 0x13);
  EXPECT_EQ(CompareRuns(s, 1, 25, {{80, ' ', 0x10}}), "");

  // One row of the window's middle part. Its runs add up to 68 cells, columns 7 to 74, which
  // leaves margins of six columns on either side.
  const std::vector<Cells> inner = {{1, 0xDB, 0x7F}, {1, ' ', 0x7F},  {1, 0xB3, 0x78},
                                    {62, ' ', 0x78}, {1, 0xB3, 0x7F}, {1, ' ', 0x7F},
                                    {1, 0xDB, 0x78}};
  std::vector<std::vector<Cells>> rows = {
      {{67, 0xDC, 0x1F}, {1, 0xDC, 0x18}},
      {{1, 0xDB, 0x7F}, {66, ' ', 0x7F}, {1, 0xDB, 0x78}},
      {{1, 0xDB, 0x7F},
       {1, ' ', 0x7F},
       {1, 0xDA, 0x78},
       {62, 0xC4, 0x78},
       {1, 0xBF, 0x7F},
       {1, ' ', 0x7F},
       {1, 0xDB, 0x78}},
  };
  // Rows 4 to 6 are listed above, 14 equal rows follow here and two closing ones come after, 19 in
  // all. The loop below counts on that number when it indexes rows.
  for (int row = 7; row <= 20; ++row) rows.push_back(inner);
  rows.push_back({{1, 0xDB, 0x7F},
                  {1, ' ', 0x7F},
                  {1, 0xC0, 0x78},
                  {62, 0xC4, 0x7F},
                  {1, 0xD9, 0x7F},
                  {1, ' ', 0x7F},
                  {1, 0xDB, 0x78}});
  rows.push_back({{1, 0xDF, 0x1F}, {67, 0xDF, 0x18}});
  for (int i = 0; i < 19; ++i) {
    const int row = 4 + i;
    EXPECT_EQ(CompareRuns(s, 1, row, {{6, ' ', 0x10}}), "") << row;
    EXPECT_EQ(CompareRuns(s, 7, row, rows[i]), "") << row;
    EXPECT_EQ(CompareRuns(s, 75, row, {{6, ' ', 0x10}}), "") << row;
  }
}

TEST_F(ConfigDialogTest, EachDeviceTakesItsOwnQuestions) {
  const struct {
    int entry;
    std::vector<std::string> titles;
  } cases[] = {
      {kNoSound, {kCardTitle}},
      {kUltraSound, {kCardTitle, kPortTitle, kModeTitle}},
      {kSoundBlaster16, {kCardTitle, kPortTitle, kIrqTitle, kDmaTitle, kRateTitle, kModeTitle}},
      {2, {kCardTitle, kPortTitle, kIrqTitle, kDmaTitle, kRateTitle, kModeTitle}},
  };
  for (const auto& c : cases) {
    SetUp();
    ChooseCard(c.entry);
    // The card is already confirmed, so five more Enters suffice for the longest path of six
    // questions. Shorter paths leave the rest unread.
    script_->Repeat(kEnter, 5);
    EXPECT_EQ(RunConfigDialog(), 1) << c.entry;
    EXPECT_EQ(Titles(), c.titles) << c.entry;
  }
}

// Choosing No Sound sets just the device and card type; the remaining fields keep their defaults.
TEST_F(ConfigDialogTest, NoSoundKeepsTheOtherFields) {
  ChooseCard(kNoSound);
  EXPECT_EQ(RunConfigDialog(), 1);
  EXPECT_EQ(soundConfig.deviceNumber, 4);
  EXPECT_EQ(soundConfig.cardType, 1);
  EXPECT_EQ(soundConfig.port, -1);
  EXPECT_EQ(soundConfig.irq, -1);
  EXPECT_EQ(soundConfig.dma, -1);
  EXPECT_EQ(soundConfig.mixingRate, 44100);
  EXPECT_EQ(soundConfig.outputMode, 0);
  EXPECT_EQ(sound::CurrentDevice(), 4);
}

TEST_F(ConfigDialogTest, DetectedCardAndItsSettingsArePreSelected) {
  // Both D1 and H6 are given, and the high DMA channel wins: 6 is highlighted and stored.
  machine::SetEnvironment("BLASTER", "A240 I7 D1 H6 T6");
  script_->Repeat(kEnter, 6);
  EXPECT_EQ(RunConfigDialog(), 1);
  EXPECT_EQ(At(kCardTitle).Highlighted(), "Sound Blaster 16 (DSP v4.00+)");
  EXPECT_EQ(At(kPortTitle).Highlighted(), "240h");
  EXPECT_EQ(At(kIrqTitle).Highlighted(), "7");
  EXPECT_EQ(At(kDmaTitle).Highlighted(), "6");
  EXPECT_EQ(At(kRateTitle).Highlighted(), "44100Hz");
  EXPECT_EQ(At(kModeTitle).Highlighted(), "16-bit mono");
  EXPECT_EQ(At(kPortTitle).Text(11, 13, 5), "Other");
  // The first entry is on row 7, so this is the fourth of the list, just below the pre-selected
  // 16-bit mono.
  EXPECT_EQ(At(kModeTitle).Text(11, 10, 13), "16-bit stereo");
  EXPECT_EQ(soundConfig.deviceNumber, 3);
  EXPECT_EQ(soundConfig.cardType, 5);
  EXPECT_EQ(soundConfig.port, 0x240);
  EXPECT_EQ(soundConfig.irq, 7);
  EXPECT_EQ(soundConfig.dma, 6);
  EXPECT_EQ(soundConfig.mixingRate, 44100);
  EXPECT_EQ(soundConfig.outputMode, 9);
}

TEST_F(ConfigDialogTest, WithoutACardTheListOpensOnNoSound) {
  machine::UnsetEnvironment("BLASTER");
  machine::UnsetEnvironment("ULTRASND");
  script_->Add(kEsc);
  EXPECT_EQ(RunConfigDialog(), 0);
  const Snapshot& cards = At(kCardTitle);
  EXPECT_EQ(cards.Highlighted(), "No Sound");
  EXPECT_EQ(cards.Text(11, 7, 40), "Gravis UltraSound (GF1 hardware mixing) ");
  // Entry 10 of the list stands on row 7 + 10 = 17, and the row below it is blank.
  EXPECT_EQ(cards.Text(11, 17, 9), "No Sound ");
  EXPECT_EQ(CompareRuns(cards, 10, 18, {{62, ' ', 0x70}}), "");
}

TEST_F(ConfigDialogTest, AnotherDeviceIsDetectedBeforeItsPortQuestion) {
  machine::SetEnvironment("ULTRASND", "240,1,1,5,5");
  machine::SetEnvironment("BLASTER", "A260 I7 D3");
  // Sound Blaster entries 5 to 9 stand for card types 1 to 5, so entry 6 stores type 2.
  ChooseCard(6);  // "Sound Blaster 1.5 (DSP v2.00)"; detection found the UltraSound
  script_->Repeat(kEnter, 5);
  EXPECT_EQ(RunConfigDialog(), 1);
  EXPECT_EQ(At(kCardTitle).Highlighted(), "Gravis UltraSound (GF1 hardware mixing)");
  // These settings come from BLASTER, though the list opened on the UltraSound: choosing another
  // device makes the dialog detect that one before asking for its port.
  EXPECT_EQ(At(kPortTitle).Highlighted(), "260h");
  EXPECT_EQ(At(kIrqTitle).Highlighted(), "7");
  EXPECT_EQ(At(kDmaTitle).Highlighted(), "3");
  EXPECT_EQ(soundConfig.deviceNumber, 3);
  EXPECT_EQ(soundConfig.cardType, 2);
  EXPECT_EQ(sound::CurrentDevice(), 3);
}

TEST_F(ConfigDialogTest, UltraSoundStoresPortAndModeOnly) {
  machine::SetEnvironment("ULTRASND", "250,1,1,5,5");
  script_->Add(kEnter);  // the detected UltraSound
  script_->Add(kEnter);  // its port, 250h
  script_->Add(kDown);
  script_->Add(kEnter);  // 16-bit stereo
  EXPECT_EQ(RunConfigDialog(), 1);
  EXPECT_EQ(At(kModeTitle).Highlighted(), "16-bit mono");
  EXPECT_EQ(soundConfig.deviceNumber, 0);
  EXPECT_EQ(soundConfig.port, 0x250);
  // The variable also carries irq and DMA numbers, but the dialog does not ask for them on this
  // card, so the fields stay unset. The rate is the untouched default.
  EXPECT_EQ(soundConfig.irq, -1);
  EXPECT_EQ(soundConfig.dma, -1);
  EXPECT_EQ(soundConfig.mixingRate, 44100);
  EXPECT_EQ(soundConfig.outputMode, 10);
}

TEST_F(ConfigDialogTest, EscOnAListCancelsAtOnce) {
  for (const char* title : {kCardTitle, kPortTitle, kIrqTitle, kDmaTitle, kRateTitle, kModeTitle}) {
    SetUp();
    // Detection pre-selects the Sound Blaster 16; confirm until the title.
    std::vector<std::string> expected;
    // Queues an Enter for each question before the target and stops at the target itself. For the
    // IRQ list that makes two Enters and then Esc, with three titles expected.
    for (const char* t : {kCardTitle, kPortTitle, kIrqTitle, kDmaTitle, kRateTitle, kModeTitle}) {
      expected.push_back(t);
      if (std::string(t) == title) break;
      script_->Add(kEnter);
    }
    script_->Add(kEsc);
    EXPECT_EQ(RunConfigDialog(), 0) << title;
    EXPECT_EQ(Titles(), expected);
  }
}

// "Other" on the port or rate list, then each text typed into the box and
// ended with `end`; `boxes` counts the boxes put up.
TEST_F(ConfigDialogTest, PortEntryRejectsNonHexadecimalText) {
  // Refused text brings up a new box, so "12G" then "2a0" takes two. Empty text counts as 0. The
  // box holds three characters, which cuts "1234" to 0x123. Esc in the box leaves the port at -1
  // and the dialog goes on, unlike Esc on a list, which cancels it.
  const struct {
    std::vector<std::string> typed;
    int end;
    int port;
    std::size_t boxes;
  } cases[] = {
      {{"12G", "2a0"}, kEnter, 0x2A0, 2}, {{""}, kEnter, 0, 1},         {{"FfF"}, kEnter, 0xFFF, 1},
      {{"1 2", "x", "3"}, kEnter, 3, 3},  {{"1234"}, kEnter, 0x123, 1}, {{"2a0"}, kEsc, -1, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    script_->Add(kEnter);
    // "Other" stands on row 13, six entries below the first one.
    script_->Repeat(kDown, 6);
    script_->Add(kEnter);
    for (const std::string& text : c.typed) {
      script_->Type(text);
      script_->Add(c.end);
    }
    // Answers the irq, DMA, rate and mode questions that follow the port.
    script_->Repeat(kEnter, 4);
    EXPECT_EQ(RunConfigDialog(), 1) << c.typed.front();
    EXPECT_EQ(soundConfig.port, c.port) << c.typed.front();
    std::size_t boxes = 0;
    for (const Snapshot& s : snapshots_) {
      if (s.Text(16, 11, 50) != "Enter Sound Card I/O Port Address (in HEXADECIMAL)") continue;
      // Each typed character produces a further snapshot of the same box. The cursor is in column
      // 17 only while nothing has been typed, so counting these counts boxes and not keys.
      if (s.cursor_column != 17) continue;
      ++boxes;
      EXPECT_EQ(s.Text(17, 13, 3), "   ");  // a new box starts empty
    }
    EXPECT_EQ(boxes, c.boxes) << c.typed.front();
    EXPECT_EQ(Titles().back(), kModeTitle);
  }
}

TEST_F(ConfigDialogTest, RateEntryTakesDecimalUpTo65535) {
  // The limit is that of an unsigned 16-bit field: 65536 is refused and 65535 taken. The box holds
  // five characters, so "1234567" becomes 12345. Esc keeps the default of 44100.
  const struct {
    std::vector<std::string> typed;
    int end;
    int rate;
    std::size_t boxes;
  } cases[] = {
      {{"65536", "65535"}, kEnter, 65535, 2},
      {{""}, kEnter, 0, 1},
      {{"22a", "-1", "99999", "8000"}, kEnter, 8000, 4},
      {{"1234567"}, kEnter, 12345, 1},
      {{"22050"}, kEsc, 44100, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    // Confirms card, port, irq and DMA to arrive at the rate list.
    script_->Repeat(kEnter, 4);
    script_->Repeat(kDown, 7);
    script_->Add(kEnter);
    for (const std::string& text : c.typed) {
      script_->Type(text);
      script_->Add(c.end);
    }
    script_->Add(kEnter);
    EXPECT_EQ(RunConfigDialog(), 1) << c.typed.front();
    EXPECT_EQ(soundConfig.mixingRate, c.rate) << c.typed.front();
    std::size_t boxes = 0;
    // Column 27 is the empty box's cursor position, so each box is counted once however much is
    // typed into it.
    for (const Snapshot& s : snapshots_)
      if (s.Text(26, 11, 30) == "Enter Mixing Rate (in DECIMAL)" && s.cursor_column == 27) ++boxes;
    EXPECT_EQ(boxes, c.boxes) << c.typed.front();
    EXPECT_EQ(Titles().back(), kModeTitle);
  }
}

TEST(EntryParsing, ReadsHexadecimalAndDecimalText) {
  EXPECT_EQ(ParseHexadecimal("2a0"), 0x2A0u);
  EXPECT_EQ(ParseHexadecimal("2A0"), 0x2A0u);
  // Empty text is a valid 0, not an error, which is why an empty box is accepted by the dialog.
  EXPECT_EQ(ParseHexadecimal(""), 0u);
  EXPECT_EQ(ParseHexadecimal("12G"), std::nullopt);
  EXPECT_EQ(ParseHexadecimal("-1"), std::nullopt);
  EXPECT_EQ(ParseDecimal("65535"), 65535u);
  EXPECT_EQ(ParseDecimal("65536"), std::nullopt);
  // Too large even for 32 bits, so it has to be refused as it is and not after wrapping round to a
  // smaller number.
  EXPECT_EQ(ParseDecimal("99999999999"), std::nullopt);
  EXPECT_EQ(ParseDecimal(""), 0u);
  EXPECT_EQ(ParseDecimal("1e3"), std::nullopt);
}

}  // namespace
