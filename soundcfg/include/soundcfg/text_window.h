// Text-mode window primitives on the 80x25 colour text screen: cell writes,
// coded texts, the key reader, a scrolling list and a one-line entry box.
// Positions are 1-based: column 1..80, row 1..25. Writes run on past column
// 80 into the next row; nothing is written beyond the last cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace soundcfg {

// Key codes from GetKey: the character, or kExtendedKey + scan code for an
// extended key.
inline constexpr int kExtendedKey = 256;
inline constexpr int kKeyBackspace = machine::kKeyBackspace;
inline constexpr int kKeyEnter = machine::kKeyEnter;
inline constexpr int kKeyEsc = machine::kKeyEscape;
inline constexpr int kKeyUp = kExtendedKey + machine::kScanUp;
inline constexpr int kKeyDown = kExtendedKey + machine::kScanDown;

// Coded-text control bytes: kCodeAttribute a sets the attribute to a,
// kCodeRepeat n c writes n cells of c; a NUL ends the text.
inline constexpr char kCodeAttribute = '\xFF';
inline constexpr char kCodeRepeat = '\x7F';

void SetVideoMode(int mode);
// Row 26 (or more) hides the cursor.
void SetCursor(int column, int row);

void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute);
void FillRun(int column, int row, std::uint8_t character, std::uint8_t attribute, int count);
void FillBox(int left, int top, int right, int bottom, std::uint8_t attribute);
// Exactly width cells: the text, cut or padded with spaces.
void WriteField(int column, int row, std::string_view text, std::uint8_t attribute, int width);
// The current attribute starts at 07h on every call.
void WriteCoded(int column, int row, std::string_view coded);

int GetKey();

// The list area is rows 7 to 20, columns 10 to 71; the title goes on row 5.
// Returns the chosen index, or -1 for Esc.
int ListMenu(std::string_view title, const std::vector<std::string>& entries, int initial);

// A box centred on rows 10 to 15. Returns 1 for Enter, 0 for Esc; text holds
// what was typed (at most max_length characters) either way.
int InputBox(std::string_view prompt, int max_length, std::string& text);

}  // namespace soundcfg
