// The terminal's input, as curses delivers it, to DOS key codes.
#include "terminal_keys.h"

#include <gtest/gtest.h>
#include <ncursesw/curses.h>

#include <vector>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace {

TEST(TerminalKeysTest, CursesInputGivesTheDosKey) {
  struct Case {
    bool function_key;
    std::uint32_t code;
    std::vector<int> queued;
  };
  const Case cases[] = {
      {false, 'a', {'a'}},
      {false, '~', {'~'}},
      {false, '\n', {13}},
      {false, '\r', {13}},
      {false, '\b', {8}},
      {false, 0x7F, {8}},  // DEL, what most terminals send for Backspace
      {false, 27, {27}},
      {false, '\t', {9}},
      {false, 3, {3}},  // Ctrl+C as a character, when the terminal sends it
      {false, 0x00E9, {0x82}},
      {false, 0x2554, {0xC9}},
      {false, 0x263A, {0x01}},
      {false, 0x20AC, {}},  // not in the code page
      {true, KEY_ENTER, {13}},
      {true, KEY_BACKSPACE, {8}},
      {true, KEY_UP, {0, 0x48}},
      {true, KEY_DOWN, {0, 0x50}},
      {true, KEY_LEFT, {0, 0x4B}},
      {true, KEY_RIGHT, {0, 0x4D}},
      {true, KEY_HOME, {0, 0x47}},
      {true, KEY_END, {0, 0x4F}},
      {true, KEY_PPAGE, {0, 0x49}},
      {true, KEY_NPAGE, {0, 0x51}},
      {true, KEY_IC, {0, 0x52}},
      {true, KEY_DC, {0, 0x53}},
      {true, KEY_F(1), {}},
      {true, KEY_RESIZE, {}},
  };
  machine::ResetMachine();
  for (const Case& c : cases) {
    machine::terminal::QueueTerminalKey(c.function_key, c.code);
    std::vector<int> queued;
    while (machine::KeyQueued()) queued.push_back(machine::ReadKeyNoEcho());
    EXPECT_EQ(queued, c.queued) << (c.function_key ? "KEY_ " : "char ") << c.code;
  }
}

}  // namespace
