// The tune's instruments, synthesised. In the pitched samples one period of
// the note played is 64 samples (bass, pad root, pluck) or 32 (lead), so
// every instrument agrees on the pitch of a note.
#pragma once

#include <vector>

#include "mod_file.h"

namespace modmaker {

// Sample slots, 1-based as in the patterns.
enum Instrument : int {
  kBass = 1,
  kLead,
  kPadMinor,
  kPadMajor,
  kPluck,
  kKick,
  kSnare,
  kClosedHat,
  kOpenHat,
};

// The notes the drums are played at (their samples are made for them).
inline constexpr int kKickNote = 24;   // C-3
inline constexpr int kSnareNote = 33;
inline constexpr int kHatNote = 33;

// All instruments, slot 1 first.
std::vector<Sample> MakeInstruments();

}  // namespace modmaker
