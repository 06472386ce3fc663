// The show (or one part) in a window on the current display with its music
// on a PulseAudio server of its own, the sink's monitor recorded, against
// the same run on the virtual clock: for each frame end, how far the music
// heard as its picture is handed to the window is from the music the frame
// belongs to, and the gaps in the music heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/parts.h"

namespace test_support {

struct MusicSync {
  std::string why;  // not empty: no measurement (what could not run)
  // At each frame end: the music heard less the frame's place in it, in ms
  // (positive: the sound is ahead of the picture); NaN where the recording
  // has no music there (the last few frames, whose music the output drops
  // as the show closes it).
  std::vector<double> offsets_ms;
  int gaps = 0;
  // The recording holds the music to within 50 ms of the last frame.
  bool music_to_the_end = false;
  // The offset at the last frame that has one.
  double LastOffsetMs() const;
};

// Runs with the build's run folder and MIDAS.CFG there (the card
// detected); `only` null runs the whole show.
MusicSync MeasureMusicSync(const demo::Part* only);

}  // namespace test_support
