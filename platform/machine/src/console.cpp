// The text console: colours, clearing, cursor moves and line output.
#include <cstring>

#include "state.h"

namespace machine {

using detail::S;

namespace {

void ScrollUp() {
  auto& s = S();
  constexpr int kRow = kTextColumns * 2;
  // The 24 lower rows move up by 160 bytes; source and destination overlap, so this must be
  // memmove.
  std::memmove(s.text, s.text + kRow, kTextBytes - kRow);
  for (int i = kTextBytes - kRow; i < kTextBytes; i += 2) {
    s.text[i] = ' ';
    s.text[i + 1] = s.attribute;
  }
}

void LineFeed() {
  auto& s = S();
  // A cursor hidden at row 25 or beyond also lands here and comes back to the last row.
  if (s.cursor_row >= kTextRows - 1) {
    s.cursor_row = kTextRows - 1;
    if (s.mode == kModeText) ScrollUp();
  } else {
    ++s.cursor_row;
  }
}

void PutChar(std::uint8_t c) {
  auto& s = S();
  switch (c) {
    case '\r':
      s.cursor_column = 0;
      return;
    case '\n':
      // The column stays, so a new line needs '\r' as well.
      LineFeed();
      return;
    case '\b':
      if (s.cursor_column > 0) --s.cursor_column;
      return;
    case 7:
      return;  // bell
    default:
      break;
  }
  // A hidden cursor's row would put the cell index past the 4000 bytes of text memory.
  if (s.cursor_row >= kTextRows) s.cursor_row = kTextRows - 1;
  if (s.mode == kModeText) {
    int cell = (s.cursor_row * kTextColumns + s.cursor_column) * 2;
    s.text[cell] = c;
    s.text[cell + 1] = s.attribute;
  }
  // Wrapping happens at once: 80 characters from column 0 already move down a row, so
  // ConsoleWriteLine's line feed then leaves an empty one.
  if (++s.cursor_column >= kTextColumns) {
    s.cursor_column = 0;
    LineFeed();
  }
}

}  // namespace

void ConsoleTextColour(int colour) {
  auto& s = S();
  // Background bits 4 to 6 survive: attribute 17h with colour 8Eh gives 9Eh.
  s.attribute = static_cast<std::uint8_t>((s.attribute & 0x70) | (colour & 0x8F));
}

void ConsoleTextBackground(int colour) {
  auto& s = S();
  // Blink and foreground survive: 9Eh with colour 4 gives CEh.
  s.attribute = static_cast<std::uint8_t>((s.attribute & 0x8F) | ((colour & 7) << 4));
}

std::uint8_t ConsoleAttribute() { return S().attribute; }
void ConsoleSetAttribute(std::uint8_t attribute) { S().attribute = attribute; }

void ConsoleClearScreen() {
  auto& s = S();
  if (s.mode == kModeGraphics) {
    std::memset(s.graphics, s.attribute, sizeof s.graphics);
  } else {
    detail::ClearText(s.text, s.attribute);
  }
  s.cursor_column = 0;
  s.cursor_row = 0;
}

void ConsoleGotoXY(int column, int row) {
  // A position off the screen leaves the cursor where it was; nothing is clamped.
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  S().cursor_column = column - 1;
  S().cursor_row = row - 1;
}

int ConsoleWhereX() { return S().cursor_column + 1; }
int ConsoleWhereY() { return S().cursor_row + 1; }

void ConsoleWrite(std::string_view text) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  PutChar('\r');
  PutChar('\n');
}

}  // namespace machine
