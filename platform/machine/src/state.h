// The machine's state, shared by the files of the core.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace machine::detail {

void ClearText(std::uint8_t* text, std::uint8_t attribute);

// The machine at power-on, as it constructs itself: text mode, blank text
// screen in 07h, the default palette; no keys, exit actions, environment
// overrides or frontend.
struct State {
  State() : dac(DefaultPalette()) { ClearText(text, kDefaultAttribute); }

  // Light grey on black: a mode set's blank screen, the console's colours.
  static constexpr std::uint8_t kDefaultAttribute = 0x07;

  alignas(64) std::uint8_t graphics[kGraphicsBytes] = {};
  alignas(64) std::uint8_t text[kTextBytes] = {};
  Dac dac{};
  int mode = kModeText;
  int cursor_column = 0;
  int cursor_row = 0;

  int dac_write_index = 0;
  int dac_write_component = 0;
  std::uint8_t dac_pending[3] = {};
  int dac_read_index = 0;
  int dac_read_component = 0;
  int last_status = -1;  // the value the last read of 3DAh returned

  std::uint8_t attribute = kDefaultAttribute;

  std::deque<int> keys;
  std::vector<std::function<void()>> exit_actions;
  std::map<std::string, std::optional<std::string>, std::less<>> environment;
  bool exiting = false;
  bool no_sound = false;

  std::unique_ptr<Frontend> frontend;
};

State& S();

// Ends the program (exit code 0) when a quit was requested; every wait
// point calls it.
void CheckQuit();

}  // namespace machine::detail
