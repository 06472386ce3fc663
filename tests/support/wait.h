// Waiting for a condition in a test, on a machine that may be loaded: a
// deadline long enough for any load, never a fixed time.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Polls done every few milliseconds until it holds or the deadline passes;
// returns whether it held.
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// How long the count takes to grow by n now (at most the deadline): a time in
// which something that happens as often as the count grows would be seen,
// however loaded the machine, when the test watches for it not to happen.
template <typename Count>
std::chrono::steady_clock::duration TimeToGrow(
    const Count& count, int n, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto start = std::chrono::steady_clock::now();
  const auto from = count.load();
  WaitUntil([&] { return count.load() >= from + n; }, deadline);
  return std::chrono::steady_clock::now() - start;
}

}  // namespace test_support
