/*
 * Feeds a table of command lines to the window options' parser and checks the exit code, the first
 * error line and, where parsing succeeds, the resulting fields. Each row gets its own
 * HostCommandLine and WindowOptions, joined by AddWindowOptions before ParseHostOptions runs, so
 * no row sees another's values. Refused rows stop before the fields are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/window.h"

namespace machine {
namespace {

TEST(WindowOptions, SizeFullscreenScalingAndPacingFromTheCommandLine) {
  // The expected error lines start with "prog: ", so the name is set before the first parse.
  SetProgramName("prog");
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;  // -1: the program runs
    int width, height;
    bool fullscreen;
    Scaling scaling;
    std::string error;  // the first line on stderr
    // Last and with a default, so that only the row expecting kDisplay has to name it. The row
    // giving display and then clock expects kClock: the later value wins.
    Pacing pacing = Pacing::kClock;
  } const cases[] = {
      {{"song.mod"}, -1, 0, 0, false, Scaling::kSharp, ""},
      {{"--window", "800x600", "song.mod"}, -1, 800, 600, false, Scaling::kSharp, ""},
      {{"--window=1024x768", "--fullscreen", "--scaling", "pixel-perfect", "song.mod"},
       -1,
       1024,
       768,
       true,
       Scaling::kPixelPerfect,
       ""},
      {{"--scaling=sharp", "song.mod"}, -1, 0, 0, false, Scaling::kSharp, ""},
      {{"--scaling", "crt", "song.mod"}, -1, 0, 0, false, Scaling::kCrt, ""},
      {{"--window", "800", "song.mod"},
       2,
       0,
       0,
       false,
       Scaling::kSharp,
       "prog: option '--window': expects WxH such as 960x720, each 1 to 16384"},
      {{"--window", "0x600"},
       2,
       0,
       0,
       false,
       Scaling::kSharp,
       "prog: option '--window': expects WxH such as 960x720, each 1 to 16384"},
      {{"--window", "800x600x"},
       2,
       0,
       0,
       false,
       Scaling::kSharp,
       "prog: option '--window': expects WxH such as 960x720, each 1 to 16384"},
      {{"--scaling", "blurry"},
       2,
       0,
       0,
       false,
       Scaling::kSharp,
       "prog: option '--scaling': expects one of sharp, pixel-perfect, crt"},
      {{"--fullscreen=yes"},
       2,
       0,
       0,
       false,
       Scaling::kSharp,
       "prog: option '--fullscreen' takes no value"},
      {{"--pacing", "display", "song.mod"}, -1, 0, 0, false, Scaling::kSharp, "", Pacing::kDisplay},
      {{"--pacing=display", "--pacing=clock", "song.mod"}, -1, 0, 0, false, Scaling::kSharp, ""},
      {{"--pacing", "vsync"},
       2,
       0,
       0,
       false,
       Scaling::kSharp,
       "prog: option '--pacing': expects one of clock, display"},
  };
  for (const Case& c : cases) {
    HostCommandLine command_line;
    WindowOptions options;
    AddWindowOptions(command_line, options);
    const HostParse parse = ParseHostOptions(command_line, c.arguments);
    const std::string what = c.arguments[0];
    EXPECT_EQ(parse.exit_code.value_or(-1), c.exit_code) << what;
    // Without a newline find gives npos and substr keeps the whole text, so an empty err compares
    // as empty. Lines after the first are not compared.
    EXPECT_EQ(parse.err.substr(0, parse.err.find('\n')), c.error) << what;
    if (c.exit_code != -1) continue;
    // A value given as its own argument must go with its option: were 800x600 left behind, it
    // would show up here beside song.mod.
    EXPECT_EQ(parse.arguments, std::vector<std::string>{"song.mod"}) << what;
    EXPECT_EQ(options.width, c.width) << what;
    EXPECT_EQ(options.height, c.height) << what;
    EXPECT_EQ(options.fullscreen, c.fullscreen) << what;
    EXPECT_EQ(options.scaling, c.scaling) << what;
    EXPECT_EQ(options.pacing, c.pacing) << what;
  }
}

}  // namespace
}  // namespace machine
