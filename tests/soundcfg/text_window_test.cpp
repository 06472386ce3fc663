/*
 * Runs the text screen routines and the key-driven list and input box on a headless machine, and
 * compares the cells they leave. Drawing is checked on a snapshot taken after the calls. For the
 * dialogs, keys are queued first, since a script that runs dry ends the program; each wait then
 * stores the screen before it hands out a key. So snapshot 0 shows a dialog as first drawn, and
 * snapshot n shows it after n scripted keys.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "key_script.h"
#include "soundcfg/text_window.h"

namespace {

using namespace soundcfg;
using test_support::CompareRuns;
using test_support::InstallKeyScript;
using test_support::kDown;
using test_support::kUp;
using test_support::Snapshot;
using test_support::TakeSnapshot;

class TextWindowTest : public ::testing::Test {
 protected:
  // The frontend's key hook owns the script, so the pointer holds only until that frontend is
  // replaced. The script appends to snapshots_ by reference.
  void SetUp() override { script_ = &InstallKeyScript(snapshots_); }
  test_support::KeyScript& Script() { return *script_; }
  std::vector<Snapshot> snapshots_;
  test_support::KeyScript* script_ = nullptr;
};

TEST_F(TextWindowTest, CellWritesRunOnAcrossRowsAndStopAtTheLastCell) {
  // The arguments are two inclusive corners: columns 3 to 5 and rows 2 to 4. The checks take in
  // one cell more on each side to catch a box drawn too large.
  FillBox(3, 2, 5, 4, 0x1F);
  Snapshot s = TakeSnapshot();
  for (int row = 2; row <= 4; ++row)
    EXPECT_EQ(CompareRuns(s, 2, row, {{1, ' ', 0x07}, {3, ' ', 0x1F}, {1, ' ', 0x07}}), "");
  EXPECT_EQ(s.Attr(4, 1), 0x07);
  EXPECT_EQ(s.Attr(4, 5), 0x07);

  FillRun(79, 1, 'x', 0x30, 4);
  WriteField(79, 25, "abcdef", 0x70, 6);  // only two cells are on the screen
  FillRun(1, 3, 'y', 0x30, 0);
  WriteField(1, 4, "zz", 0x30, 0);
  s = TakeSnapshot();
  // Cell offsets are linear, so columns 81 and 82 of row 1 are columns 1 and 2 of row 2, where the
  // last two of the four cells must land.
  EXPECT_EQ(CompareRuns(s, 79, 1, {{4, 'x', 0x30}}), "");
  EXPECT_EQ(CompareRuns(s, 79, 25, {{1, 'a', 0x70}, {1, 'b', 0x70}}), "");
  EXPECT_EQ(s.Char(1, 3), ' ');
  EXPECT_EQ(s.Char(1, 4), ' ');
}

TEST_F(TextWindowTest, WriteFieldCutsAndPadsToItsWidth) {
  WriteField(10, 3, "Hello", 0x13, 3);
  WriteField(10, 4, "Hi", 0x13, 5);
  const Snapshot s = TakeSnapshot();
  // The blank in 07h after the three letters shows that the cut text wrote nothing beyond its
  // width.
  EXPECT_EQ(CompareRuns(s, 10, 3, {{1, 'H', 0x13}, {1, 'e', 0x13}, {1, 'l', 0x13}, {1, ' ', 0x07}}),
            "");
  EXPECT_EQ(CompareRuns(s, 10, 4, {{1, 'H', 0x13}, {1, 'i', 0x13}, {3, ' ', 0x13}, {1, ' ', 0x07}}),
            "");
}

TEST_F(TextWindowTest, WriteCodedSwitchesAttributesAndRepeats) {
  // Attribute 00h is taken raw; a repeat of 0 writes nothing; FFh and 7Fh
  // can be written only as the character of a repeat.
  const std::string coded = {'a', '\xFF', '\0',   'b',    '\x7F', '\x03', '\xFF', '\x7F', '\0', 'Q',
                             'Z', '\xFF', '\x4E', '\x7F', '\x01', '\x7F', '\0',   'i',    'g'};
  // From column 78: a; FFh 00h sets the attribute; b; 7Fh 03h FFh gives three FFh cells; the count
  // of 0 drops Q; Z; FFh 4Eh sets the attribute; 7Fh 01h 7Fh gives one 7Fh. The next 00h is no
  // operand and ends the text, so i and g never appear. The seven cells run on into row 2.
  WriteCoded(78, 1, coded);
  WriteCoded(1, 3, "c");  // the attribute starts at 07h again
  const Snapshot s = TakeSnapshot();
  EXPECT_EQ(CompareRuns(s, 78, 1,
                        {{1, 'a', 0x07},
                         {1, 'b', 0x00},
                         {3, 0xFF, 0x00},
                         {1, 'Z', 0x00},
                         {1, 0x7F, 0x4E},
                         {1, ' ', 0x07}}),
            "");
  EXPECT_EQ(CompareRuns(s, 1, 3, {{1, 'c', 0x07}}), "");
  // A text that ends inside a control sequence stops there.
  WriteCoded(1, 5, std::string("d\x7F\x05", 3));
  // The repeat has its count of 5 but no character, so nothing follows the d.
  EXPECT_EQ(CompareRuns(TakeSnapshot(), 1, 5, {{1, 'd', 0x07}, {1, ' ', 0x07}}), "");
}

TEST_F(TextWindowTest, GetKeyGivesCharactersAndExtendedCodes) {
  Script().Add('A');
  Script().Add(kUp);
  Script().Add(kDown);
  Script().Add(0xE9);
  EXPECT_EQ(GetKey(), 'A');
  // Extended keys come back as 100h plus the scan code, here 48h for Up, which keeps them apart
  // from character codes such as E9h.
  EXPECT_EQ(GetKey(), 0x148);
  EXPECT_EQ(GetKey(), 0x150);
  EXPECT_EQ(GetKey(), 0xE9);
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) entries.push_back("Entry " + std::to_string(i));
  return entries;
}

TEST_F(TextWindowTest, ListMenuDrawsTitleEntriesAndBlankRows) {
  // The # signs make it visible which cells of row 5 the title bar overwrites.
  WriteField(1, 5, std::string(80, '#'), 0x1F, 80);
  Script().Add(13);
  EXPECT_EQ(ListMenu("Select Sound Card", Numbered(3), 1), 1);
  const Snapshot& s = snapshots_.at(0);
  // The bar covers columns 8 to 73: 24 blanks, 17 title characters from column 32, and 25 blanks.
  // The # in columns 7 and 74 must survive.
  EXPECT_EQ(CompareRuns(s, 7, 5, {{1, '#', 0x1F}, {24, ' ', 0x70}, {1, 'S', 0x70}}), "");
  EXPECT_EQ(s.Text(32, 5, 17), "Select Sound Card");
  EXPECT_EQ(CompareRuns(s, 49, 5, {{25, ' ', 0x70}, {1, '#', 0x1F}}), "");

  EXPECT_EQ(CompareRuns(s, 9, 7, {{1, ' ', 0x07}, {1, ' ', 0x70}, {1, 'E', 0x70}}), "");
  EXPECT_EQ(CompareRuns(s, 10, 8, {{1, ' ', 0x07}, {1, 'E', 0x07}}), "");
  EXPECT_EQ(s.Text(11, 8, 7), "Entry 1");
  EXPECT_EQ(CompareRuns(s, 18, 8, {{54, ' ', 0x07}, {1, ' ', 0x07}}), "");
  // The highlight has the same 07h as the empty screen, so row 8 can't show where the list ends;
  // row 7, in 70h, can.
  EXPECT_EQ(s.Attr(71, 7), 0x70);
  EXPECT_EQ(s.Attr(72, 7), 0x07);  // the list ends at column 71
  for (int row = 10; row <= 20; ++row)
    EXPECT_EQ(CompareRuns(s, 10, row, {{62, ' ', 0x70}, {1, ' ', 0x07}}), "") << row;
  EXPECT_EQ(s.Attr(10, 21), 0x07);
}

TEST_F(TextWindowTest, ListMenuTitlesAreCentred) {
  // A title starts at column 40 minus half its length, rounded down: 17 characters give 40 - 8 =
  // 32, and 18 give 31.
  const struct {
    const char* title;
    int column;
  } cases[] = {{"Select Sound Card", 32}, {"Select output mode", 31}, {"", 40}, {"X", 40}};
  for (const auto& c : cases) {
    Script().Add(27);
    EXPECT_EQ(ListMenu(c.title, Numbered(2), 0), -1);
    const Snapshot& s = snapshots_.back();
    EXPECT_EQ(s.Text(c.column, 5, static_cast<int>(std::strlen(c.title))), c.title);
    EXPECT_EQ(s.Char(c.column - 1, 5), ' ') << c.title;
  }
}

TEST_F(TextWindowTest, ListOfFifteenScrollsWithTheSelection) {
  Script().Repeat(kDown, 13);
  Script().Add(kDown);  // 13 -> 14: the window moves to entries 1..14
  Script().Repeat(kUp, 13);
  Script().Add(kUp);  // 1 -> 0: back to entries 0..13
  Script().Add(13);
  EXPECT_EQ(ListMenu("T", Numbered(15), 0), 0);

  const Snapshot& at13 = snapshots_.at(13);
  EXPECT_EQ(at13.Text(11, 7, 7), "Entry 0");
  EXPECT_EQ(at13.Highlighted(), "Entry 13");
  const Snapshot& at14 = snapshots_.at(14);
  EXPECT_EQ(at14.Text(11, 7, 7), "Entry 1");
  EXPECT_EQ(at14.Text(11, 20, 8), "Entry 14");
  EXPECT_EQ(at14.Highlighted(), "Entry 14");
  // After 14 Downs and 13 Ups the selection is 1, on the top row. The window still holds entries 1
  // to 14, as it scrolls only when the selection would leave it.
  const Snapshot& at1 = snapshots_.at(27);
  EXPECT_EQ(at1.Text(11, 7, 7), "Entry 1");
  EXPECT_EQ(at1.Highlighted(), "Entry 1");
  const Snapshot& at0 = snapshots_.at(28);
  EXPECT_EQ(at0.Text(11, 7, 7), "Entry 0");
  EXPECT_EQ(at0.Text(11, 20, 8), "Entry 13");
  EXPECT_EQ(at0.Highlighted(), "Entry 0");
}

TEST_F(TextWindowTest, ListMenuStopsAtItsEndsAndIgnoresOtherKeys) {
  // Fourteen entries never scroll.
  Script().Repeat(kDown, 20);
  // The Left key below goes straight into the machine's queue, so the menu gets it before the
  // first scripted Down; x and the space come after the twentieth.
  Script().Type("x ");
  machine::PushExtendedKey(machine::kScanLeft);
  Script().Add(13);
  EXPECT_EQ(ListMenu("T", Numbered(14), 0), 13);
  EXPECT_EQ(snapshots_.back().Text(11, 7, 7), "Entry 0");
  EXPECT_EQ(snapshots_.back().Highlighted(), "Entry 13");

  Script().Repeat(kUp, 3);
  Script().Add(13);
  EXPECT_EQ(ListMenu("T", Numbered(4), 1), 0);
}

TEST_F(TextWindowTest, ListMenuStartsAtTheTopWhateverTheSelection) {
  Script().Add(13);
  EXPECT_EQ(ListMenu("T", Numbered(20), 16), 16);
  // Entry 16 lies below the 14 visible rows, so no row is highlighted, yet Enter still returns it.
  EXPECT_EQ(snapshots_.back().Text(11, 7, 7), "Entry 0");
  EXPECT_EQ(snapshots_.back().Highlighted(), "");
}

constexpr const char* kRatePrompt = "Enter Mixing Rate (in DECIMAL)";

TEST_F(TextWindowTest, InputBoxFrameSurroundsThePrompt) {
  const std::string prompt = kRatePrompt;
  std::string text = "old";
  Script().Add(27);
  EXPECT_EQ(InputBox(prompt, 5, text), 0);
  // The old text is dropped at the start, so cancelling doesn't bring it back.
  EXPECT_EQ(text, "");
  const Snapshot& s = snapshots_.at(0);
  // L = 30: w = 32, the box spans columns 24..57, the field starts at 27.
  const int w = 32;
  using test_support::Cells;
  // The outer edge is 3Bh at the top and left and 38h at the right and bottom; the inner frame
  // swaps them, which makes the field look sunken. The second row stops at the prompt's first
  // letter because the rest is checked below.
  const std::vector<std::vector<Cells>> rows = {
      {{1, 0xDB, 0x3B}, {w, 0xDF, 0x3B}, {1, 0xDB, 0x38}},
      {{1, 0xDB, 0x3B}, {1, ' ', 0x3B}, {1, 'E', 0x30}},
      {{1, 0xDB, 0x3B},
       {1, ' ', 0x3B},
       {1, 0xDA, 0x38},
       {w - 4, 0xC4, 0x38},
       {1, 0xBF, 0x3B},
       {1, ' ', 0x3B},
       {1, 0xDB, 0x38}},
      {{1, 0xDB, 0x3B},
       {1, ' ', 0x3B},
       {1, 0xB3, 0x38},
       {w - 4, ' ', 0x30},
       {1, 0xB3, 0x3B},
       {1, ' ', 0x3B},
       {1, 0xDB, 0x38}},
      {{1, 0xDB, 0x3B},
       {1, ' ', 0x3B},
       {1, 0xC0, 0x38},
       {w - 4, 0xC4, 0x3B},
       {1, 0xD9, 0x3B},
       {1, ' ', 0x3B},
       {1, 0xDB, 0x38}},
      {{1, 0xDB, 0x3B}, {w, 0xDC, 0x38}, {1, 0xDB, 0x38}},
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.Attr(23, 10 + i), 0x07);
    EXPECT_EQ(CompareRuns(s, 24, 10 + i, rows[i]), "") << "row " << 10 + i;
  }
  EXPECT_EQ(s.Text(26, 11, 30), prompt);
  EXPECT_EQ(CompareRuns(s, 56, 11, {{1, ' ', 0x38}, {1, 0xDB, 0x38}, {1, ' ', 0x07}}), "");
  EXPECT_EQ(s.Attr(58, 15), 0x07);
  EXPECT_EQ(s.cursor_column, 27);
  EXPECT_EQ(s.cursor_row, 13);
  // The machine counts rows from 0, so a row of kTextRows or more is below the screen.
  EXPECT_GE(machine::CursorRow(), machine::kTextRows);  // hidden at the end
}

TEST_F(TextWindowTest, InputBoxKeepsToItsLengthAndEditsWithBackspace) {
  Script().Add(8);  // nothing to remove
  Script().Type("123456");
  Script().Add(kUp);
  Script().Add(8);
  // The literal is split because "\x019" would be read as a single hex escape.
  Script().Type(
      "\x01"
      "9");
  Script().Add(13);
  std::string text;
  EXPECT_EQ(InputBox(kRatePrompt, 5, text), 1);
  EXPECT_EQ(text, "12349");
  // Six keys are in by now: the idle Backspace and 1 to 5. The cursor stands just past the text,
  // at 27 + 5 = 32.
  const Snapshot& full = snapshots_.at(6);
  EXPECT_EQ(full.Text(27, 13, 5), "12345");
  EXPECT_EQ(full.cursor_column, 32);
  // After nine keys the 6 has been refused, Up ignored and the 5 removed.
  const Snapshot& edited = snapshots_.at(9);
  EXPECT_EQ(
      CompareRuns(edited, 27, 13,
                  {{1, '1', 0x30}, {1, '2', 0x30}, {1, '3', 0x30}, {1, '4', 0x30}, {1, ' ', 0x30}}),
      "");
  EXPECT_EQ(edited.cursor_column, 31);

  Script().Type("ab");
  Script().Add(27);
  EXPECT_EQ(InputBox(kRatePrompt, 5, text), 0);
  // Escape returns 0 but still leaves what was typed in text.
  EXPECT_EQ(text, "ab");
}

}  // namespace
