// Terminal input to DOS key codes.
#pragma once

#include <cstdint>
#include <optional>

namespace machine::terminal {

// The code page 437 byte that shows the code point, if any.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

// Queues the DOS key for one curses input: a character (function_key false)
// or a KEY_* code. Keys without a DOS equivalent are dropped.
void QueueTerminalKey(bool function_key, std::uint32_t code);

}  // namespace machine::terminal
