/*
 * Checks how video memory becomes RGB bytes, three to a pixel: graphics pixels through the DAC,
 * text cells through the font and the sixteen text colours. The text tests write a character and
 * an attribute into a cell, render the whole screen and read single pixels back. The last text
 * test keeps one picture across a chain of small changes and compares it after each with a full
 * render. There each step starts from the state the one before left, so their order matters.
 */
#include "platform/render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scratch_folder.h"

namespace machine {
namespace {

TEST(Render, ExpandsSixBitComponents) {
  // The expected values are (v << 2) | (v >> 4) of the low six bits: 0x20 gives 0x80 | 0x02 =
  // 0x82, and 0x3F reaches the full 0xFF. 0x7F has a bit above the six, which must not count.
  const std::pair<int, int> cases[] = {{0, 0},       {1, 4},       {0x15, 0x55}, {0x2A, 0xAA},
                                       {0x20, 0x82}, {0x3F, 0xFF}, {0x7F, 0xFF}};
  for (auto [in, out] : cases) EXPECT_EQ(ExpandComponent(static_cast<std::uint8_t>(in)), out) << in;
}

TEST(Render, GraphicsGoThroughTheDac) {
  Dac dac{};
  dac.rgb[7][0] = 0x3F;
  dac.rgb[7][1] = 0x10;
  dac.rgb[7][2] = 0x01;
  std::vector<std::uint8_t> pixels(kGraphicsBytes, 0);
  // The bottom right pixel, so its colour must land in the last three bytes of the output.
  pixels[kScreenWidth * 199 + 319] = 7;
  // Filled with 0xEE so that the zero expected in rgb[0] shows that the byte was written.
  std::vector<std::uint8_t> rgb(kGraphicsRgbBytes, 0xEE);
  RenderGraphics(pixels.data(), dac, rgb);
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[kGraphicsRgbBytes - 3], 0xFF);
  EXPECT_EQ(rgb[kGraphicsRgbBytes - 2], 0x41);
  EXPECT_EQ(rgb[kGraphicsRgbBytes - 1], 0x04);
}

TEST(Render, TextColoursAreTheVgaOnes) {
  const auto& c = TextColours();
  EXPECT_EQ(c[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(c[1], (Rgb{0, 0, 0xAA}));
  // Colour 6 has half the green of a plain dark yellow, 0x55 for 0xAA, which makes it brown.
  EXPECT_EQ(c[6], (Rgb{0xAA, 0x55, 0}));
  EXPECT_EQ(c[7], (Rgb{0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(c[8], (Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(c[14], (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(c[15], (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(Font, MapsCodePage437Glyphs) {
  const Font& font = VgaFont();
  for (int line = 0; line < kCellHeight; ++line) {
    EXPECT_EQ(font.Row(' ', line), 0) << line;
    EXPECT_EQ(font.Row(0xDB, line), 0xFF) << line;                  // full block
    EXPECT_EQ(font.Row(0xDC, line), line >= 7 ? 0xFF : 0) << line;  // lower half block
    EXPECT_EQ(font.Row(0xDF, line), line < 7 ? 0xFF : 0) << line;   // upper half block
    EXPECT_EQ(font.Row(0xDD, line), 0xF0) << line;                  // left half block
  }
  // Letters are drawn, and differ from each other.
  int differing = 0, lit = 0;
  for (int line = 0; line < kCellHeight; ++line) {
    differing += font.Row('A', line) != font.Row('B', line);
    lit += font.Row('A', line) != 0;
  }
  EXPECT_GT(differing, 0);
  EXPECT_GT(lit, 4);
}

TEST(Font, RejectsMissingAndForeignFilesSayingWhy) {
  const test_support::ScratchFolder dir;
  test_support::WriteText(dir / "not_a_font.psf", "this is no font at all");
  const std::string foreign = (dir / "not_a_font.psf").string();
  struct Case {
    std::string path, message;
  };
  for (const Case& c :
       {Case{"/nonexistent/font.psf.gz",
             "cannot open the font '/nonexistent/font.psf.gz': No such file or directory"},
        Case{foreign, "the font " + foreign + " is not usable: not a PSF1 font"}}) {
    // Load has to throw: returning at all is a failure. The exception is caught by hand so that
    // its whole message can be compared.
    try {
      Font::Load(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// One cell of a rendered text screen.
class TextCell : public ::testing::Test {
 protected:
  // Blank cells in colour 7 on black, so a cell the test leaves alone shows colour 0 only.
  void SetUp() override {
    for (int i = 0; i < kTextBytes; i += 2) {
      cells_[i] = ' ';
      cells_[i + 1] = 0x07;
    }
  }
  // Changes one cell and renders the whole screen. Cells written by earlier calls in the same test
  // stay as they are. The default cursor row, 25, is below the last row, 24, so no cursor is drawn
  // unless a test asks for one.
  void Render(int column, int row, std::uint8_t c, std::uint8_t attribute, bool blink_on,
              int cursor_column = 0, int cursor_row = 25) {
    cells_[(row * kTextColumns + column) * 2] = c;
    cells_[(row * kTextColumns + column) * 2 + 1] = attribute;
    RenderText({cells_, cursor_column, cursor_row, blink_on}, VgaFont(), rgb_);
  }
  Rgb At(int column, int row, int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(row * kCellHeight + y) * kTextPixelWidth +
                           column * kCellWidth + x) *
                          3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
  }

  std::uint8_t cells_[kTextBytes];
  std::vector<std::uint8_t> rgb_ = std::vector<std::uint8_t>(kTextRgbBytes);
};

TEST_F(TextCell, DrawsGlyphInForegroundOnBackground) {
  Render(3, 2, 0xDC, 0x1E, true);  // lower half block, yellow on blue
  const auto& colour = TextColours();
  // Only the eight columns that the glyph's bits cover; the ninth has a rule of its own.
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(3, 2, x, y), colour[y >= 7 ? 14 : 1]) << x << "," << y;
  EXPECT_EQ(At(2, 2, 0, 15), colour[0]);  // the neighbour keeps its own colours
}

TEST_F(TextCell, NinthColumnRepeatsOnlyForBoxDrawing) {
  const auto& colour = TextColours();
  struct Case {
    std::uint8_t c;
    bool extends;
  };
  // Inside C0h..DFh the glyph continues into the ninth column; the shades
  // (B0h, B2h) and other glyphs that reach the eighth column do not.
  const Case cases[] = {{0xC4, true},  {0xDB, true},  {0xC0, true},  {0xDF, true},
                        {0xB2, false}, {0xB0, false}, {0xEC, false}, {'M', false}};
  for (const auto& [c, extends] : cases) {
    Render(0, 0, c, 0x0F, true);
    int eighth_lit_lines = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      // Bit 0 of a font row is the eighth pixel, the one the ninth column may repeat.
      const bool eighth_lit = VgaFont().Row(c, y) & 1;
      eighth_lit_lines += eighth_lit;
      ASSERT_EQ(At(0, 0, 7, y), colour[eighth_lit ? 15 : 0]);
      ASSERT_EQ(At(0, 0, 8, y), colour[extends && eighth_lit ? 15 : 0])
          << std::hex << int{c} << " line " << y;
    }
    // A glyph that never lit its eighth pixel would pass the checks above whether or not it was
    // extended.
    EXPECT_GT(eighth_lit_lines, 0) << "case " << std::hex << int{c} << " shows nothing";
  }
}

TEST_F(TextCell, BlinkAttributeHidesForegroundInOffPhase) {
  const auto& colour = TextColours();
  // 0x9C is the blink bit 0x80, background 1 and foreground 12. The top bit is no part of the
  // background, so the off phase shows colour 1, not 9.
  Render(5, 5, 0xDB, 0x9C, true);  // blinking light red on blue
  EXPECT_EQ(At(5, 5, 4, 4), colour[12]);
  Render(5, 5, 0xDB, 0x9C, false);
  EXPECT_EQ(At(5, 5, 4, 4), colour[1]);
  Render(5, 5, 0xDB, 0x1C, false);  // not blinking: always shown
  EXPECT_EQ(At(5, 5, 4, 4), colour[12]);
}

TEST_F(TextCell, CursorUnderlinesTheLastTwoLines) {
  const auto& colour = TextColours();
  struct Case {
    int row;
    bool blink_on;
    bool shown;
  };
  const Case cases[] = {{4, true, true}, {4, false, false}, {25, true, false}};
  for (const auto& [row, blink_on, shown] : cases) {
    // The cell holds a space, so any pixel in colour 14 comes from the cursor, which takes the
    // cell's foreground.
    Render(10, 4, ' ', 0x2E, blink_on, 10, row);  // yellow on green
    for (int x = 0; x < kCellWidth; ++x) {
      EXPECT_EQ(At(10, 4, x, 13), colour[2]);
      EXPECT_EQ(At(10, 4, x, 14), colour[shown ? 14 : 2]) << row << " " << blink_on;
      EXPECT_EQ(At(10, 4, x, 15), colour[shown ? 14 : 2]) << row << " " << blink_on;
    }
  }
}

// A cell is two bytes: [0] of the result is the character, [1] the attribute.
std::uint8_t* CellAt(std::uint8_t* cells, int column, int row) {
  return cells + (row * kTextColumns + column) * 2;
}

// Drawn step by step, the picture is the full render of each screen, and
// every pixel row that changed is in the rows reported.
TEST(TextPicture, RedrawsWhatChangedAsAFullRenderWould) {
  std::uint8_t cells[kTextBytes];
  for (int i = 0; i < kTextBytes; i += 2) {
    cells[i] = static_cast<std::uint8_t>('a' + i % 26);
    // Every third cell blinks, since i goes up in twos, so a change of blink phase alone alters
    // the picture.
    cells[i + 1] = static_cast<std::uint8_t>(i % 3 == 0 ? 0x9E : 0x17);  // some blink
  }
  // The screen refers to cells, so a step that writes there changes what the next Update sees.
  TextScreen screen{cells, 0, 0, true};
  struct Step {
    const char* what;
    void (*change)(TextScreen&, std::uint8_t*);
    bool draws;
  };
  const Step steps[] = {
      {"first picture", [](TextScreen&, std::uint8_t*) {}, true},
      {"nothing", [](TextScreen&, std::uint8_t*) {}, false},
      {"a character", [](TextScreen&, std::uint8_t* c) { CellAt(c, 79, 24)[0] = 0xC4; }, true},
      {"an attribute", [](TextScreen&, std::uint8_t* c) { CellAt(c, 40, 12)[1] = 0x4F; }, true},
      {"the same character", [](TextScreen&, std::uint8_t* c) { CellAt(c, 79, 24)[0] = 0xC4; },
       false},
      {"the cursor moves",
       [](TextScreen& s, std::uint8_t*) {
         // Both the cell the cursor leaves, in row 0, and the one it enters, in row 20, change, so
         // the one range reported has to span them.
         s.cursor_column = 5;
         s.cursor_row = 20;
       },
       true},
      {"blink off", [](TextScreen& s, std::uint8_t*) { s.blink_on = false; }, true},
      {"the hidden cursor moves", [](TextScreen& s, std::uint8_t*) { s.cursor_row = 3; }, false},
      {"blink bit set while off", [](TextScreen&, std::uint8_t* c) { CellAt(c, 1, 7)[1] = 0x97; },
       true},
      {"blink on", [](TextScreen& s, std::uint8_t*) { s.blink_on = true; }, true},
      {"the cursor leaves the screen", [](TextScreen& s, std::uint8_t*) { s.cursor_row = 25; },
       true},
      {"blink off, no cursor", [](TextScreen& s, std::uint8_t*) { s.blink_on = false; }, true},
      {"everything",
       [](TextScreen& s, std::uint8_t* c) {
         // Flipping the lowest bit gives every cell another character, 'a' (0x61) becoming 0x60,
         // for instance.
         for (int i = 0; i < kTextBytes; i += 2) c[i] ^= 1;
         s.blink_on = true;
         s.cursor_column = s.cursor_row = 0;
       },
       true},
  };
  // One picture for all the steps: Update can tell what changed only from what it drew before.
  TextPicture picture;
  std::vector<std::uint8_t> before(kTextRgbBytes), want(kTextRgbBytes);
  constexpr std::size_t kStride = std::size_t{kTextPixelWidth} * 3;
  for (const Step& step : steps) {
    step.change(screen, cells);
    const Rows rows = picture.Update(screen, VgaFont());
    RenderText(screen, VgaFont(), want);
    ASSERT_EQ(picture.picture().width, kTextPixelWidth);
    ASSERT_EQ(picture.picture().height, kTextPixelHeight);
    ASSERT_TRUE(picture.picture().rgb == want) << step.what;
    EXPECT_EQ(!rows.empty(), step.draws) << step.what;
    for (int y = 0; y < kTextPixelHeight; ++y) {
      const bool changed = std::memcmp(&before[y * kStride], &want[y * kStride], kStride) != 0;
      // The range runs from first up to but not including last. It may be wider than the change;
      // only a changed row outside it is an error.
      if (changed && (y < rows.first || y >= rows.last))
        ADD_FAILURE() << step.what << ": row " << y << " changed outside the rows reported";
    }
    before = want;
  }
}

// The refreshes tested lie at the edges of the phases: the text shows while refresh / 16 is even,
// so 47 (2) is on and 48 (3) is off.
TEST(Render, BlinkPhaseTogglesEverySixteenRefreshes) {
  for (int refresh : {0, 15, 32, 47}) EXPECT_TRUE(BlinkOn(refresh)) << refresh;
  for (int refresh : {16, 31, 48}) EXPECT_FALSE(BlinkOn(refresh)) << refresh;
}

}  // namespace
}  // namespace machine
