// VGA screen services: modes, pages, the DAC palette, retrace, runs and
// pixels. No operation clips or checks its arguments.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace screen {

inline constexpr int kWidth = machine::kScreenWidth;
inline constexpr int kHeight = machine::kScreenHeight;
inline constexpr int kPageBytes = machine::kGraphicsBytes;

// 64000 palette indices, pixel (x, y) at byte y * 320 + x.
using ScreenPage = std::uint8_t*;

struct PaletteColour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// Row y starts at byte RowOffset[y] = y * 320.
extern const std::array<std::uint16_t, kHeight> RowOffset;

// Mode 13h screen memory; writing it changes the picture at once.
extern const ScreenPage VideoPage;
// The one shared off-screen page, set by AllocWorkPage.
extern ScreenPage WorkPage;

void SetMode13h();
void SetTextMode();

void FillPage(ScreenPage page, std::uint8_t value);
// Makes 64000 uncleared bytes the WorkPage; ends the program with a message
// when no memory is left.
void AllocWorkPage();
void FreeWorkPage();
// A copy to the VideoPage completes a frame: it waits for the next refresh.
void CopyPage(const std::uint8_t* source, ScreenPage destination);
// Marks the end of a frame drawn straight into the VideoPage.
void EndDirectFrame();

// Components above 63 keep their low 6 bits, as the DAC does.
void SetPaletteColour(std::uint8_t index, int red, int green, int blue);
void GetPaletteColour(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                      std::uint8_t& blue);
// Returns as a new vertical retrace begins.
void WaitRetrace();

// Columns x1 to x2 - 1 of row y; a run past column 319 goes on in the next row.
void HLine(std::int16_t x1, std::int16_t x2, std::int16_t y, std::uint8_t colour, ScreenPage page);
inline void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t colour, ScreenPage page) {
  page[RowOffset[static_cast<std::size_t>(y)] + x] = colour;
}
inline std::uint8_t GetPixel(std::int16_t x, std::int16_t y, ScreenPage page) {
  return page[RowOffset[static_cast<std::size_t>(y)] + x];
}

double DegToRad(double degrees);

}  // namespace screen
