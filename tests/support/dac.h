// The DAC's entries as tests list them: an index and its 6-bit red, green
// and blue.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <span>

#include "platform/machine.h"

namespace test_support {

using DacRgb = std::array<int, 3>;

struct DacEntry {
  int index;
  DacRgb rgb;
};

inline DacRgb DacAt(int index, const machine::Dac& dac = machine::DacState()) {
  return {dac.rgb[index][0], dac.rgb[index][1], dac.rgb[index][2]};
}

// Expects each listed entry in the machine's DAC.
inline void ExpectDac(std::span<const DacEntry> entries) {
  for (const DacEntry& e : entries) EXPECT_EQ(DacAt(e.index), e.rgb) << "DAC entry " << e.index;
}

// Expects the entries first to last to hold what the mode set loaded.
inline void ExpectDefaultDac(int first, int last) {
  for (int i = first; i <= last; ++i)
    EXPECT_EQ(DacAt(i), DacAt(i, machine::DefaultPalette())) << "DAC entry " << i;
}

}  // namespace test_support
