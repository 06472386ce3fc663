#include "terminal_screen.h"

#include <gtest/gtest.h>

#include <array>

namespace machine::terminal {
namespace {

TEST(ChooseView, WholeScreenCentredOrTwentyFourRowsThatKeepTheText) {
  constexpr int kHidden = kTextRows;  // the cursor's row when it is hidden
  std::array<std::uint8_t, kTextBytes> blank_bottom{}, text_bottom{};
  for (int i = 0; i < kTextBytes; i += 2) blank_bottom[i] = text_bottom[i] = 'x';
  for (int column = 0; column < kTextColumns; ++column) {
    const int cell = ((kTextRows - 1) * kTextColumns + column) * 2;
    blank_bottom[cell] = column % 2 ? ' ' : 0;  // blanks of either kind
    text_bottom[cell] = column == 40 ? 'x' : ' ';
  }
  struct Case {
    int rows, columns;
    const std::uint8_t* text;
    int cursor_row;
    TextView want;
  } const cases[] = {
      {23, 80, blank_bottom.data(), kHidden, {}},
      {30, 79, blank_bottom.data(), kHidden, {}},
      {25, 80, text_bottom.data(), 24, {true, 0, 25, 0, 0}},
      {40, 120, text_bottom.data(), 0, {true, 0, 25, 7, 20}},
      {26, 81, blank_bottom.data(), kHidden, {true, 0, 25, 0, 0}},
      // 24 rows: the blank bottom row goes, unless the cursor is on it.
      {24, 80, blank_bottom.data(), kHidden, {true, 0, 24, 0, 0}},
      {24, 100, blank_bottom.data(), 10, {true, 0, 24, 0, 10}},
      {24, 80, blank_bottom.data(), 24, {true, 1, 24, 0, 0}},
      // Text in the bottom row: the top row goes, unless the cursor is on it.
      {24, 80, text_bottom.data(), kHidden, {true, 1, 24, 0, 0}},
      {24, 80, text_bottom.data(), 12, {true, 1, 24, 0, 0}},
      {24, 80, text_bottom.data(), 0, {true, 0, 24, 0, 0}},
  };
  for (const Case& c : cases) {
    const TextView v = ChooseView(c.rows, c.columns, c.text, c.cursor_row);
    EXPECT_EQ(v, c.want) << c.columns << "x" << c.rows << " cursor row " << c.cursor_row
                         << (c.text == text_bottom.data() ? " text" : " blank") << ": " << v.fits
                         << " first " << v.first_row << " rows " << v.rows << " at " << v.top << ","
                         << v.left;
  }
}

}  // namespace
}  // namespace machine::terminal
