// The dialog's screen: background, title, help line and list window.
#include "soundcfg/config_dialog.h"
#include "soundcfg/text_window.h"

namespace soundcfg {
namespace {

// The window's rows 4 to 22 as coded texts from column 7: FFh a sets the
// attribute, 7Fh n c repeats c n times (43h = 67, 42h = 66, 3Eh = 62).
constexpr const char* kTopEdge = "\xFF\x1F\x7F\x43\xDC\xFF\x18\xDC";
constexpr const char* kTitleLine = "\xFF\x7F\xDB\x7F\x42 \xFF\x78\xDB";
constexpr const char* kFrameTop = "\xFF\x7F\xDB \xFF\x78\xDA\x7F\x3E\xC4\xFF\x7F\xBF \xFF\x78\xDB";
constexpr const char* kFrameInside = "\xFF\x7F\xDB \xFF\x78\xB3\x7F\x3E \xFF\x7F\xB3 \xFF\x78\xDB";
constexpr const char* kFrameBottom =
    "\xFF\x7F\xDB \xFF\x78\xC0\xFF\x7F\x7F\x3E\xC4\xD9 \xFF\x78\xDB";
constexpr const char* kBottomEdge = "\xFF\x1F\xDF\xFF\x18\x7F\x43\xDF";

constexpr int kWindowColumn = 7;

}  // namespace

void DrawConfigScreen() {
  SetVideoMode(3);
  SetCursor(0, 26);
  FillBox(1, 1, 80, 25, 0x10);
  WriteField(21, 1, "MIDAS Sound System v0.40a configuration", 0x13, 39);
  FillRun(21, 2, 0xC4, 0x13, 39);
  WriteField(13, 24, "Use arrows to select, Enter to confirm or Esc to cancel", 0x13, 55);

  WriteCoded(kWindowColumn, 4, kTopEdge);
  WriteCoded(kWindowColumn, 5, kTitleLine);
  WriteCoded(kWindowColumn, 6, kFrameTop);
  for (int row = 7; row <= 20; ++row) WriteCoded(kWindowColumn, row, kFrameInside);
  WriteCoded(kWindowColumn, 21, kFrameBottom);
  WriteCoded(kWindowColumn, 22, kBottomEdge);
}

}  // namespace soundcfg
