/*
 * Checks that code page 437 and Unicode convert both ways without loss, except for 00h, and that
 * other code points give no character.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

using machine::Cp437ToUnicode;
using machine::UnicodeToCp437;

TEST(Cp437Test, EveryCharacterComesBackFromItsCodePoint) {
  for (int c = 1; c < 0x100; ++c) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(c));
    EXPECT_EQ(UnicodeToCp437(u), std::optional<std::uint8_t>(c)) << std::hex << c;
  }
  // 00h shows as a space: a space is 20h.
  EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(0)), std::optional<std::uint8_t>(0x20));
}

// The codes below 20h stand for symbols, so the control code points themselves have none. 0x110000
// lies just past the last Unicode code point.
TEST(Cp437Test, ControlsAndMissingCharactersHaveNone) {
  for (char32_t u :
       {0x00u, 0x01u, 0x1Bu, 0x1Fu, 0x7Fu, 0x80u, 0x9Fu, 0x20ACu, 0x2603u, 0x1F600u, 0x110000u}) {
    EXPECT_EQ(UnicodeToCp437(u), std::nullopt) << std::hex << static_cast<int>(u);
  }
}

}  // namespace
