// The curses session: starts and restores the terminal, shows the machine's
// text screen (only the cells that changed) and reads the terminal's keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "terminal_colours.h"

namespace machine::terminal {

// Which text rows a terminal shows, and where. At least 80x25, the whole
// screen, centred. At 24 rows, one row is left out: the bottom one while it
// holds only blanks and the cursor is not on it, else the top one (text has
// reached the bottom, as when lines scroll), unless the cursor is on the top
// row.
struct TextView {
  bool fits = false;  // the terminal is at least 80x24
  int first_row = 0;  // the first text row shown
  int rows = 0;       // how many are shown
  int top = 0;        // the terminal row and column of the first cell shown
  int left = 0;
  friend bool operator==(const TextView&, const TextView&) = default;
};
inline constexpr int kLeastRows = kTextRows - 1;
TextView ChooseView(int terminal_rows, int terminal_columns, const std::uint8_t* text,
                    int cursor_row);

// Text in lines of at most width characters, broken between words (a word
// longer than a line across lines).
std::vector<std::string> WrapWords(const std::string& text, int width);

class TerminalScreen {
 public:
  TerminalScreen() = default;
  ~TerminalScreen() { Stop(); }
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Start();
  // Ends curses and gives the terminal back as it was; safe to repeat.
  void Stop();
  bool started() const { return started_; }

  // Shows the text screen when it changed since it was last shown.
  void Present();
  // Draws every cell again at the next Present (after foreign output).
  void Invalidate() { valid_ = false; }

  // Waits up to timeout_ms for one input and queues its DOS key. Returns
  // false when nothing arrived.
  bool ReadInput(int timeout_ms);

 private:
  void CheckSize();
  void DrawCells();

  bool started_ = false;
  bool too_small_ = false;
  int terminal_rows_ = 0;
  int terminal_columns_ = 0;
  TextView view_;  // as last drawn
  bool valid_ = false;
  std::uint64_t shown_fingerprint_ = 0;
  std::array<std::uint8_t, kTextBytes> shown_{};
  std::unique_ptr<TerminalColours> colours_;
};

}  // namespace machine::terminal
