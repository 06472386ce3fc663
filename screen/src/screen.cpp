/*
 * Draws and shows pages of one byte per pixel and drives the palette through the VGA ports.
 * Drawing goes either to WorkPage, which exists only between AllocWorkPage and FreeWorkPage and
 * which CopyPage then brings to VideoPage, or straight to VideoPage. Either way the host must be
 * told that a frame is done: CopyPage does so itself, direct drawing needs EndDirectFrame.
 */
#include "screen/screen.h"

#include <cstring>
#include <new>
#include <numbers>

#include "platform/machine.h"
#include "platform/messages.h"

namespace screen {
namespace {

std::array<std::uint16_t, kHeight> BuildRowOffsets() {
  std::array<std::uint16_t, kHeight> rows{};
  for (int y = 0; y < kHeight; ++y)
    rows[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(y * kWidth);
  return rows;
}

}  // namespace

const std::array<std::uint16_t, kHeight> RowOffset = BuildRowOffsets();
const ScreenPage VideoPage = machine::GraphicsMemory();
ScreenPage WorkPage = nullptr;

void SetMode13h() { machine::SetVideoMode(machine::kModeGraphics); }
void SetTextMode() { machine::SetVideoMode(machine::kModeText); }

void FillPage(ScreenPage page, std::uint8_t value) { std::memset(page, value, kPageBytes); }

void AllocWorkPage() {
  WorkPage = new (std::nothrow) std::uint8_t[kPageBytes];
  if (WorkPage == nullptr) {
    machine::Error("out of memory for the work page");
    machine::Exit(1);
  }
}

void FreeWorkPage() {
  delete[] WorkPage;
  WorkPage = nullptr;
}

void CopyPage(const std::uint8_t* source, ScreenPage destination) {
  std::memcpy(destination, source, kPageBytes);
  // Copies between other pages show nothing, so they don't end a frame.
  if (destination == VideoPage) machine::FrameEnd();
}

void EndDirectFrame() { machine::FrameEnd(); }

// The index is written once; the DAC then takes three data writes as red, green, blue, so their
// order matters.
void SetPaletteColour(std::uint8_t index, int red, int green, int blue) {
  machine::OutPort(machine::kPortDacWriteIndex, index);
  machine::OutPort(machine::kPortDacData, static_cast<std::uint8_t>(red));
  machine::OutPort(machine::kPortDacData, static_cast<std::uint8_t>(green));
  machine::OutPort(machine::kPortDacData, static_cast<std::uint8_t>(blue));
}

void GetPaletteColour(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                      std::uint8_t& blue) {
  machine::OutPort(machine::kPortDacReadIndex, index);
  red = machine::InPort(machine::kPortDacData);
  green = machine::InPort(machine::kPortDacData);
  blue = machine::InPort(machine::kPortDacData);
}

// Waits out a retrace already under way, then for the next to begin, so the caller gets a whole
// one.
void WaitRetrace() {
  while (machine::InPort(machine::kPortInputStatus) & machine::kStatusRetrace) {
  }
  while (!(machine::InPort(machine::kPortInputStatus) & machine::kStatusRetrace)) {
  }
}

// x2 is exclusive: 10 to 14 sets pixels 10..13. Nothing is clipped.
void HLine(std::int16_t x1, std::int16_t x2, std::int16_t y, std::uint8_t colour, ScreenPage page) {
  const int start = y * kWidth + x1;
  const int count = x2 - x1;
  if (count > 0) std::memset(page + start, colour, static_cast<std::size_t>(count));
}

double DegToRad(double degrees) {
  return static_cast<double>(static_cast<long double>(degrees) * std::numbers::pi_v<long double> /
                             180.0L);
}

}  // namespace screen
