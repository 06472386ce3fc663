// Terminal input to DOS key codes.
#pragma once

#include <cstdint>

namespace machine::terminal {

// Queues the DOS key for one curses input: a character (function_key false)
// or a KEY_* code. Keys without a DOS equivalent are dropped.
void QueueTerminalKey(bool function_key, std::uint32_t code);

}  // namespace machine::terminal
