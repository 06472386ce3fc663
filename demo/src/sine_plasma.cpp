/*
 * Draws a plasma as the product of two sine waves, one running down the rows and one across the
 * columns, both looked up in a table built at set-up. Each frame advances the time t, lets
 * ScaleStep change the wave scale s, and redraws the grid from these two values before the page is
 * smoothed and shown. The table must be built before the first frame, as the waves are read from
 * it.
 */
#include "sine_plasma.h"

#include <cmath>

#include "demo/effects.h"
#include "effect_steps.h"
#include "platform/machine.h"

namespace demo {
namespace plasma {
namespace {

// Works as a mask only while kSinePeriod is a power of two.
constexpr unsigned kIndexMask = kSinePeriod - 1;
constexpr double kDegreesPerEntry = 360.0 / kSinePeriod;
// An eighth of the period shifts the wave across the screen by 45 degrees.
constexpr unsigned kEighthPeriod = kSinePeriod / 8;
// How fast the waves drift down the rows and across the columns.
constexpr unsigned kDownSpeed = 400;
constexpr unsigned kAcrossSpeed = 550;
// Colours 0..254 around the middle entry 127.
constexpr double kMiddle = 127.0;
constexpr int kFirst = 9;
constexpr int kLastRow = 191;
constexpr int kLastColumn = 311;
// Every second column from 9 to 311, which makes 152.
constexpr int kColumns = (kLastColumn - kFirst) / 2 + 1;

// Six dim ramps of kRamp entries, written entry by entry for each i.
void SetPlasmaPalette() {
  // Six ramps of 42 fill entries 1 to 252. Red, green and blue each rise and then fall, with peaks
  // of 42 at entries 42, 126 and 210; the three entries left over are set to black below.
  constexpr int kRamp = 42;
  for (int i = 1; i <= kRamp; ++i) {
    screen::SetPaletteColour(static_cast<std::uint8_t>(i), i, 0, 0);
    screen::SetPaletteColour(static_cast<std::uint8_t>(kRamp + i), kRamp - i, 0, 0);
    screen::SetPaletteColour(static_cast<std::uint8_t>(2 * kRamp + i), 0, i, 0);
    screen::SetPaletteColour(static_cast<std::uint8_t>(3 * kRamp + i), 0, kRamp - i, 0);
    screen::SetPaletteColour(static_cast<std::uint8_t>(4 * kRamp + i), 0, 0, i);
    screen::SetPaletteColour(static_cast<std::uint8_t>(5 * kRamp + i), 0, 0, kRamp - i);
  }
  for (int entry = 253; entry <= 255; ++entry)
    screen::SetPaletteColour(static_cast<std::uint8_t>(entry), 0, 0, 0);
}

}  // namespace

void BuildSineTable(SineTable& table) {
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = std::sin(screen::DegToRad(static_cast<double>(i) * kDegreesPerEntry));
}

// Works in unsigned arithmetic so that large products wrap instead of overflowing, and the low 16
// bits come out the same for negative inputs. On the first frame t is 1 and s is 53, so row 9
// gives 400 + 53 * 9 = 877.
std::uint16_t WaveArgument(unsigned factor, std::int16_t t, std::int16_t s, int v) {
  const std::uint32_t ut = static_cast<std::uint16_t>(t);
  const std::uint32_t us = static_cast<std::uint16_t>(s);
  const std::uint32_t uv = static_cast<std::uint16_t>(v);
  return static_cast<std::uint16_t>(factor * ut + us * uv);
}

double Wave(const SineTable& table, std::uint16_t a) { return table[a & kIndexMask]; }

double ShiftedWave(const SineTable& table, std::uint16_t a) {
  return table[(a + kEighthPeriod) & kIndexMask];
}

// The cast cuts towards zero: t = 1 gives 3.999 and so 3. The step changes sign about every 126
// frames, with a stretch of zeros around each change, so s grows, rests and shrinks.
std::int16_t ScaleStep(std::int16_t t) {
  return static_cast<std::int16_t>(4.0 * std::cos(t / 40.0));
}

void DrawPlasmaGrid(const SineTable& table, std::int16_t t, std::int16_t s,
                    screen::ScreenPage page) {
  // The wave across the screen depends on the column only: one lookup per
  // column, reused by every row.
  std::array<double, kColumns> across;
  for (int k = 0; k < kColumns; ++k)
    across[static_cast<std::size_t>(k)] =
        ShiftedWave(table, WaveArgument(kAcrossSpeed, t, s, kFirst + 2 * k));
  for (int y = kFirst; y <= kLastRow; y += 2) {
    // The factor of 127 is applied once per row. With both waves within -1 to 1, the product plus
    // 127 stays within 0 to 254 and fits a byte.
    const double down = kMiddle * Wave(table, WaveArgument(kDownSpeed, t, s, y));
    // Starts at column 9, so k counts grid columns and 2 * k steps over the pixel between two of
    // them, which is not written here.
    std::uint8_t* row = page + screen::RowOffset[static_cast<std::size_t>(y)] + kFirst;
    for (int k = 0; k < kColumns; ++k)
      row[2 * k] = static_cast<std::uint8_t>(down * across[static_cast<std::size_t>(k)] + kMiddle);
  }
}

void SetUpSinePlasma(PlasmaState& state) {
  TakeWorkPage(Seed::kNone);
  machine::ConsoleClearScreen();
  BuildSineTable(state.sine);
  EnterMode13h(SetPlasmaPalette);
  state.t = 0;
  state.s = 50;
}

bool SinePlasmaFrame(PlasmaState& state) {
  ++state.t;
  // s is updated before drawing, so the first frame already uses 53 instead of the starting 50.
  state.s = static_cast<std::int16_t>(state.s + ScaleStep(state.t));
  DrawPlasmaGrid(state.sine, state.t, state.s, screen::WorkPage);
  SmoothAndShow(0, 3);
  return state.t < kLastFrame;
}

}  // namespace plasma

void RunSinePlasma() { RunEffect(plasma::SetUpSinePlasma, plasma::SinePlasmaFrame); }

}  // namespace demo
