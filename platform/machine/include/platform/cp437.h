// Code page 437, the VGA's character set, as Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace machine {

char32_t Cp437ToUnicode(std::uint8_t c);
// The code page 437 character that shows the code point: printable ASCII as
// itself, the rest by the VGA's glyph (so U+263A is 01h). None for the C0
// controls, DEL and what the code page lacks.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace machine
