/*
 * Runs the credits screen against a probe front end and checks what stood on the text screen at
 * each timed wait. The fixture hooks the probe before a test body starts, so each kWait adds a
 * Snapshot of cells, cursor and requested length to waits_. Most tests run the whole screen once
 * and pick pictures by index, which ties them to the exact order of waits. The last two call the
 * drawing routines directly and read text memory themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "demo/credits.h"
#include "demo/effects.h"
#include "platform/machine.h"
#include "support/probe_frontend.h"

namespace {

using machine::kTextColumns;
using machine::kTextRows;

// The bolt as it looks, '|' and '-' standing for the B3h and C4h strokes.
// Row 24 repeats row 23.
constexpr const char* kBolt[23] = {
    R"(                               /)",
    R"(                              \)",
    R"(                              |\)",
    R"(                             /  \)",
    R"(                            |    \)",
    R"(                           /     |)",
    R"(                         // \     \)",
    R"(                       / /   |     \)",
    R"(               /--/  /  / \   \     \)",
    R"(       /----/\/    \   /   \   \     \)",
    R"(      /            /  /    |    \     \\)",
    R"(                  /   |    /    |       /)",
    R"(                 /   /     |    |      /)",
    R"(                /   |           \     /)",
    R"(              /      \                 \)",
    R"(            /        /                  \)",
    R"(                    /                    |)",
    R"(                   /                     |)",
    R"(                   \)",
    R"(                    \)",
    R"(                     \)",
    R"(                      \)",
    R"(                      |)",
};

// Bolt row 1..24 as a full 80-column screen row in code page 437.
std::string BoltScreenRow(int row) {
  // The caller must pass 1 to 24: row 0 would index before the table. Row 24 is clamped to 23 and
  // reads index 22, the last entry.
  std::string s = kBolt[std::min(row, 23) - 1];
  for (char& c : s) {
    if (c == '|') c = '\xB3';
    if (c == '-') c = '\xC4';
  }
  s.resize(kTextColumns, ' ');
  return s;
}

using Cells = std::array<std::uint8_t, machine::kTextBytes>;

// One recorded wait. The cells are a full copy of text memory, two bytes each with the character
// first and its attribute second, so later drawing can't alter an earlier picture.
struct Snapshot {
  double milliseconds;
  Cells cells;
  int cursor_x;
  int cursor_y;

  std::string Row(int row) const {  // 1-based
    std::string s;
    for (int c = 0; c < kTextColumns; ++c) s += static_cast<char>(cells[((row - 1) * 80 + c) * 2]);
    return s;
  }
  // Column and row both count from 1, unlike the string Row returns, where column 50 is index 49.
  // Column 49 of row 9 gives (8 * 80 + 48) * 2 + 1 = 1377.
  std::uint8_t Attribute(int column, int row) const {
    return cells[((row - 1) * 80 + column - 1) * 2 + 1];
  }
};

// Waits of one strike: four stages, the white picture, ten flashes, the
// pause and four fades.
constexpr int kStrikeWaits = 20;
// Index of the wait that follows each block of text.
constexpr int kTitleWait = kStrikeWaits;
// A text block holds one wait and a strike twenty, so the title is wait 20, the credits 21, the
// second strike 22 to 41, the heading 42 and the greetings 63, the last of 64.
constexpr int kCreditsWait = kTitleWait + 1;
constexpr int kSecondStrike = kCreditsWait + 1;
constexpr int kHeadingWait = kSecondStrike + kStrikeWaits;
constexpr int kGreetingsWait = kHeadingWait + 1 + kStrikeWaits;

class CreditsTest : public ::testing::Test {
 protected:
  // Records the screen and cursor as each timed wait begins.
  void SetUp() override {
    test_support::ProbeFrontend& probe = test_support::InstallProbe();
    probe.on_wait_until = [this, &probe](std::int64_t deadline_ns, machine::WaitCause cause) {
      // Other causes of waiting are passed over, since one extra entry would shift the indices
      // after it.
      if (cause != machine::WaitCause::kWait) return;
      // The deadline is absolute, so taking the probe's current time away leaves the requested
      // length, turned from nanoseconds into milliseconds.
      Snapshot s{static_cast<double>(deadline_ns - probe.NowNs()) / 1e6,
                 {},
                 machine::ConsoleWhereX(),
                 machine::ConsoleWhereY()};
      std::memcpy(s.cells.data(), machine::TextMemory(), s.cells.size());
      waits_.push_back(s);
    };
  }
  std::vector<Snapshot> waits_;
};

TEST_F(CreditsTest, WaitsFollowTheStrikesAndTextBlocks) {
  demo::RunCreditsScreen();
  // One strike lasts 4 * 5 + 40 + 10 * 10 + 100 + 4 * 40 = 420 ms. Three of them plus 3 * 1000 +
  // 5000 ms of text make the 9260 ms checked below.
  std::vector<double> strike = {5, 5, 5, 5, 40};
  for (int i = 0; i < 10; ++i) strike.push_back(10);
  strike.insert(strike.end(), {100, 40, 40, 40, 40});
  std::vector<double> expected = strike;
  expected.insert(expected.end(), {1000, 1000});
  expected.insert(expected.end(), strike.begin(), strike.end());
  expected.push_back(1000);
  expected.insert(expected.end(), strike.begin(), strike.end());
  expected.push_back(5000);

  std::vector<double> got;
  for (const Snapshot& s : waits_) got.push_back(s.milliseconds);
  EXPECT_EQ(got, expected);
  EXPECT_NEAR(machine::ElapsedMilliseconds(), 9260, 1);
  EXPECT_EQ(machine::VideoMode(), machine::kModeText);
}

TEST_F(CreditsTest, FirstStageDrawsTheTopOfTheBoltInWhite) {
  demo::RunCreditsScreen();
  const Snapshot& first = waits_.at(0);
  for (int row = 1; row <= 18; ++row) {
    EXPECT_EQ(first.Row(row), BoltScreenRow(row)) << "row " << row;
    for (int column = 1; column <= 43; ++column) ASSERT_EQ(first.Attribute(column, row), 0x0F);
  }
  for (int row = 19; row <= kTextRows; ++row) EXPECT_EQ(first.Row(row), std::string(80, ' '));
  EXPECT_EQ(first.cursor_x, 1);
  EXPECT_EQ(first.cursor_y, 19);

  // The last stage and the whole white picture hold all 24 rows.
  for (int wait : {3, 4})
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(waits_.at(wait).Row(row), BoltScreenRow(row));
}

TEST_F(CreditsTest, TitleAndCreditsStandAloneWhileTheCursorRestsBelow) {
  demo::RunCreditsScreen();
  const Snapshot& title = waits_.at(kTitleWait);
  EXPECT_EQ(title.Row(9).substr(49), "Tavrin I  creditz:" + std::string(13, ' '));
  EXPECT_EQ(title.Row(9).substr(0, 49), BoltScreenRow(9).substr(0, 49));
  for (int column = 50; column < 50 + 18; ++column) EXPECT_EQ(title.Attribute(column, 9), 15);
  EXPECT_EQ(title.Attribute(49, 9), 0x00);  // the bolt left black on black
  EXPECT_EQ(title.cursor_x, 1);
  EXPECT_EQ(title.cursor_y, 25);
  EXPECT_EQ(title.Row(10), BoltScreenRow(10));

  const Snapshot& credits = waits_.at(kCreditsWait);
  EXPECT_EQ(credits.Row(10).substr(49, 17), "GFX/Music/Bump : ");
  EXPECT_EQ(credits.Row(11).substr(49, 17), "Major coding   : ");
  EXPECT_NE(credits.Row(10)[66], ' ');  // a handle follows
  EXPECT_NE(credits.Row(11)[66], ' ');
  EXPECT_EQ(credits.Attribute(50, 11), 15);
}

TEST_F(CreditsTest, SecondStrikeScrollsTheCreditsAway) {
  demo::RunCreditsScreen();
  const Snapshot& stage = waits_.at(kSecondStrike);
  // Writing 18 rows with the cursor on row 25 scrolls the screen, which puts bolt row 1 on screen
  // row 7 and row 18 on row 24. The title and credits on rows 9 to 11 have gone off the top.
  for (int row = 1; row <= 18; ++row)
    EXPECT_EQ(stage.Row(row + 6), BoltScreenRow(row)) << "bolt row " << row;
  for (int row = 1; row <= kTextRows; ++row)
    EXPECT_EQ(stage.Row(row).substr(43), std::string(37, ' ')) << "row " << row;

  const Snapshot& heading = waits_.at(kHeadingWait);
  EXPECT_EQ(heading.Row(10).substr(49), "Greetings goes to:" + std::string(13, ' '));
  for (int row : {9, 11}) EXPECT_EQ(heading.Row(row).substr(42), std::string(38, ' '));
  EXPECT_EQ(heading.Attribute(50, 10), 15);
  EXPECT_EQ(heading.cursor_y, 25);
}

TEST_F(CreditsTest, GreetingsLinesHaveTheirFormAndStay) {
  demo::RunCreditsScreen();
  const Snapshot& end = waits_.at(kGreetingsWait);
  ASSERT_EQ(end.milliseconds, 5000);
  struct Line {
    int row;
    int names;
  };
  for (Line line : {Line{12, 5}, Line{14, 3}, Line{16, 3}, Line{18, 1}}) {
    std::string text = end.Row(line.row).substr(27);
    // On a blank row find_last_not_of returns npos, and adding 1 wraps to 0, so the text becomes
    // empty. The size check below then stops the test before size() - 3 could wrap.
    text.erase(text.find_last_not_of(' ') + 1);
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(0, 3), "** ") << text;
    EXPECT_EQ(text.substr(text.size() - 3), " **") << text;
    int marks = 0;
    // A mark stands before, between and after the names, so five names need six marks. Stepping by
    // 2 keeps a mark from being counted twice.
    for (std::size_t at = text.find("**"); at != std::string::npos; at = text.find("**", at + 2))
      ++marks;
    EXPECT_EQ(marks, line.names + 1) << text;
    EXPECT_EQ(end.Attribute(28, line.row), 15);
    EXPECT_EQ(end.Row(line.row).substr(0, 27), BoltScreenRow(line.row).substr(0, 27));
  }
  EXPECT_NE(end.Row(18).find(" NOT playing 130dB techno music **"), std::string::npos);
  // The screen stays as it was at the last wait.
  EXPECT_EQ(std::memcmp(end.cells.data(), machine::TextMemory(), machine::kTextBytes), 0);
}

TEST_F(CreditsTest, BlackPictureLeavesEveryCellBlackOnBlack) {
  machine::SetVideoMode(machine::kModeText);
  demo::DrawBoltPicture(0);
  const std::uint8_t* text = machine::TextMemory();
  for (int cell = 0; cell < kTextColumns * kTextRows; ++cell)
    ASSERT_EQ(text[cell * 2 + 1], 0) << "cell " << cell;
  EXPECT_EQ(text[(9 * 80 + 7) * 2], '/');  // the strokes are there, unseen
  EXPECT_EQ(machine::ConsoleWhereY(), 25);
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_EQ(waits_[0].milliseconds, 40);
}

TEST_F(CreditsTest, PutTextAtWritesCellsOnlyWithinTheScreen) {
  machine::SetVideoMode(machine::kModeText);
  machine::ConsoleGotoXY(5, 7);
  const std::uint8_t* text = machine::TextMemory();

  // An empty string writes nothing, so the first cell keeps its attribute 0x07.
  demo::PutTextAt("", 1, 1, 0x1E);
  EXPECT_EQ(text[1], 0x07);

  // From column 78 the letters r, o, w fill row 3; the blank lands in column 1 of row 4 and the e
  // in column 2.
  demo::PutTextAt("row end", 78, 3, 0x1E);  // runs on into the next row
  EXPECT_EQ(text[(2 * 80 + 77) * 2], 'r');
  EXPECT_EQ(text[(3 * 80 + 1) * 2], 'e');
  EXPECT_EQ(text[(3 * 80 + 1) * 2 + 1], 0x1E);

  demo::PutTextAt("xyz", 79, 25, 0x4F);  // the last two cells, nothing beyond
  EXPECT_EQ(text[(24 * 80 + 78) * 2], 'x');
  EXPECT_EQ(text[(24 * 80 + 79) * 2], 'y');
  // The z has no cell left and must not wrap round to the top left.
  EXPECT_EQ(text[0], ' ');
  EXPECT_EQ(std::memcmp(&machine::DacState(), &machine::DefaultPalette(), sizeof(machine::Dac)), 0);
  EXPECT_EQ(machine::ConsoleWhereX(), 5);
  EXPECT_EQ(machine::ConsoleWhereY(), 7);
}

}  // namespace
