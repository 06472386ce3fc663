// The two interactive widgets: the scrolling list and the entry box.
#include "soundcfg/text_window.h"

namespace soundcfg {
namespace {

constexpr int kTitleRow = 5;
constexpr int kListTop = 7;
constexpr int kListRows = 14;
constexpr int kListColumn = 10;
// Rows 7 to 20 and columns 10 to 71 are the inside of the frame that DrawConfigScreen draws, so a
// change here needs one there.
constexpr int kListWidth = 62;

constexpr std::uint8_t kNormal = 0x70;
constexpr std::uint8_t kSelected = 0x07;

// Entry box colours: light and shadow edges, and the face.
constexpr std::uint8_t kLight = 0x3B;
constexpr std::uint8_t kShadow = 0x38;
constexpr std::uint8_t kFace = 0x30;

// Repaints all 14 rows on each call, blanking those after the last entry, so scrolling leaves
// nothing behind.
void DrawList(const std::vector<std::string>& entries, int top, int selection) {
  const int count = static_cast<int>(entries.size());
  for (int i = 0; i < kListRows; ++i) {
    const int row = kListTop + i;
    const int entry = top + i;
    if (entry < count) {
      const std::uint8_t attribute = entry == selection ? kSelected : kNormal;
      PutCell(kListColumn, row, ' ', attribute);
      WriteField(kListColumn + 1, row, entries[entry], attribute, kListWidth - 1);
    } else {
      WriteField(kListColumn, row, "", kNormal, kListWidth);
    }
  }
}

// The box spans w + 2 columns and rows 10 to 15. The entry line has w - 4 cells, two fewer than
// the prompt has characters, so the prompt must be at least two longer than the caller's
// max_length.
void DrawInputBox(std::string_view prompt, int x) {
  const int w = static_cast<int>(prompt.size()) + 2;
  const int right = x + w + 1;
  PutCell(x, 10, 0xDB, kLight);
  FillRun(x + 1, 10, 0xDF, kLight, w);
  PutCell(right, 10, 0xDB, kShadow);

  for (int row = 11; row <= 14; ++row) {
    PutCell(x, row, 0xDB, kLight);
    PutCell(x + 1, row, ' ', kLight);
    PutCell(right, row, 0xDB, kShadow);
  }
  WriteField(x + 2, 11, prompt, kFace, w - 2);
  PutCell(x + w, 11, ' ', kShadow);

  // The entry frame: shadowed on the top and left, lit on the bottom and right.
  PutCell(x + 2, 12, 0xDA, kShadow);
  FillRun(x + 3, 12, 0xC4, kShadow, w - 4);
  PutCell(x + 2, 13, 0xB3, kShadow);
  FillRun(x + 3, 13, ' ', kFace, w - 4);
  PutCell(x + 2, 14, 0xC0, kShadow);
  FillRun(x + 3, 14, 0xC4, kLight, w - 4);
  const std::uint8_t right_edge[] = {0xBF, 0xB3, 0xD9};
  for (int i = 0; i < 3; ++i) {
    PutCell(x + w - 1, 12 + i, right_edge[i], kLight);
    PutCell(x + w, 12 + i, ' ', kLight);
  }

  PutCell(x, 15, 0xDB, kLight);
  FillRun(x + 1, 15, 0xDC, kShadow, w);
  PutCell(right, 15, 0xDB, kShadow);
}

}  // namespace

// Returns the index of the chosen entry, or -1 on Esc. The selection stops at both ends instead of
// wrapping.
int ListMenu(std::string_view title, const std::vector<std::string>& entries, int initial) {
  const int length = static_cast<int>(title.size());
  WriteField(8, kTitleRow, "", kNormal, 66);
  // A title of 20 characters starts at column 30 and ends at 49.
  WriteField(40 - length / 2, kTitleRow, title, kNormal, length);

  const int count = static_cast<int>(entries.size());
  int selection = initial;
  int top = 0;
  for (;;) {
    DrawList(entries, top, selection);
    switch (GetKey()) {
      case kKeyEnter:
        return selection;
      case kKeyEsc:
        return -1;
      case kKeyUp:
        if (selection > 0) {
          --selection;
          if (selection < top) top = selection;
        }
        break;
      case kKeyDown:
        if (selection < count - 1) {
          ++selection;
          // Scrolls just far enough to keep the selection on the last row: entry 14 with top at 0
          // moves top to 1.
          if (selection > top + kListRows - 1) top = selection - (kListRows - 1);
        }
        break;
      default:
        break;
    }
  }
}

// Returns 1 on Enter and 0 on Esc. Esc leaves what was typed in text, so callers must go by the
// result.
int InputBox(std::string_view prompt, int max_length, std::string& text) {
  // A prompt of 20 characters gives x = 29 and a right edge at column 52.
  const int x = 40 - (static_cast<int>(prompt.size()) + 3) / 2;
  DrawInputBox(prompt, x);
  text.clear();
  int result = 0;
  for (;;) {
    const int n = static_cast<int>(text.size());
    // The padding to max_length also erases the character that Backspace removed.
    WriteField(x + 3, 13, text, kFace, max_length);
    SetCursor(x + 3 + n, 13);
    const int key = GetKey();
    if (key == kKeyBackspace) {
      if (n >= 1) text.pop_back();
    } else if (key == kKeyEnter) {
      result = 1;
      break;
    } else if (key == kKeyEsc) {
      break;
    } else if (key >= 32 && key <= 255 && n < max_length) {
      text.push_back(static_cast<char>(key));
    }
  }
  // Row 26 is below the 25 rows of the screen, which puts the cursor out of sight.
  SetCursor(1, 26);
  return result;
}

}  // namespace soundcfg
