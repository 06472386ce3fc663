// Code page 437, the VGA's character set, as Unicode.
#pragma once

#include <cstdint>
#include <string>

namespace machine {

char32_t Cp437ToUnicode(std::uint8_t c);
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace machine
