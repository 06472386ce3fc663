#include "sine_plasma.h"

#include <cmath>

#include "demo/effects.h"
#include "effect_steps.h"
#include "platform/machine.h"

namespace demo {
namespace plasma {
namespace {

constexpr unsigned kIndexMask = 4095;
constexpr int kFirst = 9;
constexpr int kLastRow = 191;
constexpr int kLastColumn = 311;
constexpr int kColumns = (kLastColumn - kFirst) / 2 + 1;

// Six dim ramps, written entry by entry for each i.
void SetPlasmaPalette() {
  for (int i = 1; i <= 42; ++i) {
    screen::SetPaletteColour(static_cast<std::uint8_t>(i), i, 0, 0);
    screen::SetPaletteColour(static_cast<std::uint8_t>(42 + i), 42 - i, 0, 0);
    screen::SetPaletteColour(static_cast<std::uint8_t>(84 + i), 0, i, 0);
    screen::SetPaletteColour(static_cast<std::uint8_t>(126 + i), 0, 42 - i, 0);
    screen::SetPaletteColour(static_cast<std::uint8_t>(168 + i), 0, 0, i);
    screen::SetPaletteColour(static_cast<std::uint8_t>(210 + i), 0, 0, 42 - i);
  }
  for (int entry = 253; entry <= 255; ++entry)
    screen::SetPaletteColour(static_cast<std::uint8_t>(entry), 0, 0, 0);
}

}  // namespace

void BuildSineTable(SineTable& table) {
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = std::sin(screen::DegToRad(static_cast<double>(i) * 0.087890625));
}

std::uint16_t WaveArgument(unsigned factor, std::int16_t t, std::int16_t s, int v) {
  const std::uint32_t ut = static_cast<std::uint16_t>(t);
  const std::uint32_t us = static_cast<std::uint16_t>(s);
  const std::uint32_t uv = static_cast<std::uint16_t>(v);
  return static_cast<std::uint16_t>(factor * ut + us * uv);
}

double Wave(const SineTable& table, std::uint16_t a) { return table[a & kIndexMask]; }

double ShiftedWave(const SineTable& table, std::uint16_t a) {
  return table[(a + 512u) & kIndexMask];
}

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
        ShiftedWave(table, WaveArgument(550, t, s, kFirst + 2 * k));
  for (int y = kFirst; y <= kLastRow; y += 2) {
    const double down = 127.0 * Wave(table, WaveArgument(400, t, s, y));
    std::uint8_t* row = page + screen::RowOffset[static_cast<std::size_t>(y)] + kFirst;
    for (int k = 0; k < kColumns; ++k)
      row[2 * k] = static_cast<std::uint8_t>(down * across[static_cast<std::size_t>(k)] + 127.0);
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
  state.s = static_cast<std::int16_t>(state.s + ScaleStep(state.t));
  DrawPlasmaGrid(state.sine, state.t, state.s, screen::WorkPage);
  SmoothAndShow(0, 3);
  return state.t < kLastFrame;
}

}  // namespace plasma

void RunSinePlasma() { RunEffect(plasma::SetUpSinePlasma, plasma::SinePlasmaFrame); }

}  // namespace demo
