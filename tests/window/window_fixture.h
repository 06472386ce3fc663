// Window tests' fixture: a private X server, optionally with a window manager over
// a red root window, and what the tests read back from it.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render.h"
#include "platform/window.h"
#include "scaler.h"
#include "support/scratch_folder.h"

namespace test_support {

struct Screenshot {
  int width = 0, height = 0;
  std::vector<machine::Rgb> pixels;
  machine::Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class XSession {
 public:
  // Starts Xvfb at the given size; with a desktop, the root window red and
  // openbox managing windows. why() tells what is missing when it cannot.
  XSession(int width, int height, bool desktop);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }

  // Runs a command line on this display; its stdout, or "" when it failed.
  std::string Run(const std::string& command) const;
  // xwd's picture of the named window, or of the whole screen.
  Screenshot Capture(const std::string& window) const;
  Screenshot CaptureScreen() const;
  // Whether the pointer shows nothing now (its image all transparent).
  bool PointerHidden() const;
  // A window property as numbers (xprop's 32-bit cardinals).
  std::vector<std::uint64_t> Cardinals(const std::string& window, const std::string& name) const;
  // The named window's size, 0 x 0 when there is none.
  std::pair<int, int> WindowSize(const std::string& window) const;
  // Puts a white window over a part of the screen for a moment, leaving the
  // windows below it to repaint what it covered.
  void Cover(int x, int y, int width, int height) const;

 private:
  pid_t Spawn(const std::vector<std::string>& argv) const;
  Screenshot Xwd(const std::string& target) const;

  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string display_;
  ScratchFolder config_folder_;
  std::string config_;  // the window manager's
  std::string why_;
};

// What a window of this size shows of a picture (32-bit pixels, or indices
// with colours): black around it, the picture scaled into its place.
std::vector<std::uint32_t> WindowImage(int width, int height, const machine::Source& picture,
                                       machine::Scaling scaling);
// Loads the DAC with ramps of every component, turned by shift.
void SetRampDac(int shift);
// The 32-bit pixels of mode 13h's memory, as the DAC shows them, and of the
// text screen with the cursor hidden.
std::vector<std::uint32_t> GraphicsPixels();
std::vector<std::uint32_t> TextPixels();

// Counts the pixels of the shot, from (x, y) on, that differ from a
// width-wide image, and reports the first few as failures.
int CountDifferences(const Screenshot& shot, int x, int y, const std::vector<std::uint32_t>& image,
                     int width, const std::string& when);

// How far a shot is from an image of its size (0xRRGGBB pixels): the mean
// and the largest difference of a component, in 1/255. The window draws
// the monitor's look within 2 on average and 16 at most.
struct Distance {
  double mean = 0;
  int most = 0;
  bool within_the_looks_tolerance() const { return mean <= 2.0 && most <= 16; }
};
Distance DistanceFrom(const Screenshot& shot, const std::vector<std::uint32_t>& image);

// Machine reset around each test, DISPLAY restored after it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void SetDisplay(const char* display);
  // Starts an X session and points the window at it; returns why it could
  // not, for the test to skip.
  std::string StartDisplay(int width, int height, bool desktop);
  const XSession& x() const { return *x_; }

 private:
  std::optional<std::string> saved_display_;
  std::unique_ptr<XSession> x_;  // outlives the window, closed in TearDown
};

}  // namespace test_support
