// Cell writes, coded texts, the cursor and the key reader.
#include "soundcfg/text_window.h"

#include "platform/machine.h"

namespace soundcfg {
namespace {

constexpr int kCells = machine::kTextColumns * machine::kTextRows;

// The linear cell index of (column, row).
int CellIndex(int column, int row) { return (row - 1) * machine::kTextColumns + (column - 1); }

// The bounds are those of the whole screen, not of a row: a run past the last column goes on in
// the next row, and only cells off the screen are dropped.
void PutCellAt(int index, std::uint8_t character, std::uint8_t attribute) {
  if (index < 0 || index >= kCells) return;
  std::uint8_t* cell = machine::TextMemory() + index * 2;
  cell[0] = character;
  cell[1] = attribute;
}

}  // namespace

void SetVideoMode(int mode) { machine::SetVideoMode(mode); }

void SetCursor(int column, int row) { machine::SetCursorPosition(column - 1, row - 1); }

void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  PutCellAt(CellIndex(column, row), character, attribute);
}

void FillRun(int column, int row, std::uint8_t character, std::uint8_t attribute, int count) {
  const int start = CellIndex(column, row);
  for (int i = 0; i < count; ++i) PutCellAt(start + i, character, attribute);
}

void FillBox(int left, int top, int right, int bottom, std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) FillRun(left, row, ' ', attribute, right - left + 1);
}

void WriteField(int column, int row, std::string_view text, std::uint8_t attribute, int width) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  const int start = CellIndex(column, row);
  for (int i = 0; i < width; ++i) {
    // Cells after the text become blanks, so a short text wipes a longer one written there before.
    const bool in_text = static_cast<std::size_t>(i) < text.size();
    PutCellAt(start + i, in_text ? static_cast<std::uint8_t>(text[i]) : ' ', attribute);
  }
}

// Starts in attribute 07h and stops at a NUL or at a code whose operands are cut off. 7Fh 43h DCh
// writes 67 cells of DCh, and a count of 0 writes none. Only the lead byte is tested for NUL, so
// an operand may be zero.
void WriteCoded(int column, int row, std::string_view coded) {
  int index = CellIndex(column, row);
  std::uint8_t attribute = 0x07;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(coded[i]); };
  for (std::size_t i = 0; i < coded.size() && coded[i] != '\0'; ++i) {
    if (coded[i] == kCodeAttribute) {
      if (++i >= coded.size()) return;
      attribute = byte(i);
    } else if (coded[i] == kCodeRepeat) {
      if (i + 2 >= coded.size()) return;
      const int count = byte(i + 1);
      const std::uint8_t character = byte(i + 2);
      for (int n = 0; n < count; ++n) PutCellAt(index++, character, attribute);
      // Skips the count and the character; the loop's own step passes the code.
      i += 2;
    } else {
      PutCellAt(index++, byte(i), attribute);
    }
  }
}

int GetKey() {
  const int key = machine::ReadKeyNoEcho();
  if (key != 0) return key;
  // A first read of 0 announces an extended key, whose code comes with a second read.
  return kExtendedKey + machine::ReadKeyNoEcho();
}

}  // namespace soundcfg
