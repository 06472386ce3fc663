// The curses session: starts and restores the terminal, shows the machine's
// text screen (only the cells that changed) and reads the terminal's keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/machine.h"
#include "terminal_colours.h"

namespace machine::terminal {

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
  bool valid_ = false;
  std::uint64_t shown_fingerprint_ = 0;
  std::array<std::uint8_t, kTextBytes> shown_{};
  std::unique_ptr<TerminalColours> colours_;
};

}  // namespace machine::terminal
