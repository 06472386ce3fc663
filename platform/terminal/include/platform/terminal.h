// The terminal frontend: the machine's 80x25 text screen shown in the
// terminal the program was started from (through curses), on a real-time
// clock, with the terminal's keys and the host's audio output.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"

namespace machine {

// Curses starts at the first refresh; the terminal is restored when the
// frontend finishes or is destroyed. A terminal smaller than 80x25 shows a
// message instead of the screen until it is resized.
std::unique_ptr<Frontend> MakeTerminalFrontend();

// Empty when the terminal (TERM, on the standard output) can show the
// screen, else why not: TERM not set, "dumb", unknown, or without cursor
// addressing.
std::string TerminalProblem();

}  // namespace machine
