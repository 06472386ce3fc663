// BUMPSHOW's program.
#pragma once

#include <string>
#include <vector>

#include "demo/parts.h"

namespace demo {

// How often the run of parts plays.
enum class Rounds {
  kOnce,
  // Again and again until the host asks to quit, each round as a new start
  // plays it: the light scene's pages and random draws made anew, the music
  // from its start.
  kUntilQuit,
};

// The whole show for the command-line arguments (without the program name).
// With part set, the sound starts as usual and the show starts at that part,
// set up as the show would run it. Returns the exit code.
int Bumpshow(const std::vector<std::string>& arguments, const Part* part = nullptr,
             PartRun run = PartRun::kAlone, Rounds rounds = Rounds::kOnce);

}  // namespace demo
