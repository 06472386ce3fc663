// The machine's entry: runs a program on a frontend and ends it cleanly on
// every path (normal end, Exit, a quit from the host, a signal).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/frontend.h"

namespace machine {

// Runs program on the frontend. Exit actions run newest first; the frontend
// then closes, and a text screen that holds text is printed on screen_out
// (unless null, or the frontend could not show the program), then the error lines kept for the end
// (machine::ErrorAtEnd; with a null screen_out the caller writes them). Returns the program's exit
// code.
int RunProgram(std::unique_ptr<Frontend> frontend, const std::function<int()>& program,
               std::FILE* screen_out = stdout);

// The signal (SIGINT, SIGTERM, SIGHUP) that asked the program run last to
// quit, or 0. The program still ends as a quit does, with its own exit code.
int QuitSignal();

// The text screen's characters as UTF-8 lines, trailing spaces and trailing
// blank lines dropped.
std::string TextScreenAsUtf8();

}  // namespace machine
