// A compact text notation for writing patterns, one channel at a time.
//
// Melody: tokens "note:rows" with an optional "~" (vibrato after the first
// beat) and "@vv" (hex volume), e.g. "a2:6 c3:2 e3:8~ g#3:4@30"; "-:rows"
// holds, "^:rows" cuts the sound. "|" marks bars and is skipped.
//
// Chord grid: one character a row over a chord a bar: '1' root, '3' third,
// '5' fifth, '7' minor seventh, '8' octave, '.' cut, '-' hold. A grid of
// 16 rows repeats for every bar. Spaces and "|" are skipped.
//
// Drum grid: one character a row naming a hit of the kit, '-' nothing.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "mod_file.h"

namespace modmaker {

inline constexpr int kBars = 4;
inline constexpr int kRowsPerBar = kRows / kBars;

// "c-1" style note names without the dash: "c1", "g#3", "bb2"; 0 is C-1.
int ParseNote(std::string_view name);

struct Chord {
  int root = 0;  // semitones above C
  bool minor = false;
};
// "Am", "F", "C#m", "Bb".
Chord ParseChord(std::string_view name);
using Progression = std::array<Chord, kBars>;
Progression ParseProgression(std::string_view names);  // four names

void PlaceMelody(Pattern& pattern, int channel, int sample, std::string_view tokens);

// How a chord grid turns into notes: the root sits in the octave starting
// at lowest; the sample may follow the chord's quality.
struct ChordVoice {
  int lowest;
  int minor_sample;
  int major_sample;
};
void PlaceChordGrid(Pattern& pattern, int channel, const ChordVoice& voice,
                    const Progression& chords, std::string_view grid);

struct DrumHit {
  char key;
  int sample;
  int note;
  int volume;  // -1: the sample's own
};
void PlaceDrums(Pattern& pattern, int channel, std::span<const DrumHit> kit, std::string_view grid);

}  // namespace modmaker
