// One line of progress on a terminal, rewritten in place: with the rest of
// the line cleared by an escape code where the terminal takes them, else
// with spaces.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/recorder.h"

namespace capture {

class ProgressLine {
 public:
  // total_ms: the run's length on the virtual clock.
  ProgressLine(std::FILE* out, std::int64_t total_ms);
  void Update(const machine::RecorderProgress& progress);
  // Replaces the line with the final figures.
  void Done(std::int64_t frames);

 private:
  using Clock = std::chrono::steady_clock;
  void Print(const machine::RecorderProgress& progress, bool done);

  std::FILE* out_;
  bool escapes_;
  std::size_t shown_length_ = 0;
  std::int64_t total_ms_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point shown_{};
  machine::RecorderProgress last_;
};

}  // namespace capture
