// Whether the terminal can show the text screen, asked of terminfo before
// curses starts (curses would print its own message and end the program).
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/messages.h"
#include "platform/terminal.h"

namespace machine {

std::string TerminalProblem() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0) return "TERM is not set";
  if (std::string(term) == "dumb") return "the terminal is 'dumb': it cannot place the cursor";
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK)
    return "TERM=" + Quoted(term) + " names no terminal this system knows";
  const char* cursor = tigetstr("cup");
  const bool places_cursor = cursor != nullptr && cursor != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!places_cursor) return "TERM=" + Quoted(term) + " cannot place the cursor";
  return {};
}

}  // namespace machine
