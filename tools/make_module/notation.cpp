/*
 * Parses the text notation into the cells of a Pattern. Each Place function fills one channel of a
 * pattern the caller owns, using ParseNote or the chords from ParseProgression to find note
 * numbers. Melodies and expanded grids must cover exactly 64 rows, so a miscounted line throws
 * instead of shifting the music. An exception may leave the channel partly filled.
 */
#include "notation.h"

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>

namespace modmaker {
namespace {

constexpr int kVibratoParam = 0x52;  // speed 5, depth 2

[[noreturn]] void Fail(const std::string& what, std::string_view where) {
  throw std::invalid_argument(what + ": \"" + std::string(where) + "\"");
}

// Returns semitones above C without wrapping, so "cb" gives -1 and "b#" gives 12; each caller
// deals with that in its own way. used tells the caller where the rest of the name starts.
int PitchClass(std::string_view name, std::size_t& used) {
  static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a..g
  if (name.empty()) Fail("empty note", name);
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  if (letter < 'a' || letter > 'g') Fail("bad note letter", name);
  int pc = kSteps[letter - 'a'];
  used = 1;
  if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) {
    pc += name[1] == '#' ? 1 : -1;
    used = 2;
  }
  return pc;
}

// The grid without its separators, repeated to a whole pattern.
std::string Rows(std::string_view grid) {
  std::string rows;
  for (char c : grid)
    if (c != ' ' && c != '|') rows += c;
  // The bar is copied first because rows itself grows in the loop.
  if (rows.size() == kRowsPerBar) {
    const std::string bar = rows;
    for (int i = 1; i < kBars; ++i) rows += bar;
  }
  if (rows.size() != kRows) Fail("grid is not a bar or a pattern long", grid);
  return rows;
}

void Cut(Cell& cell) {
  cell.effect = kEffectVolume;
  cell.param = 0;
}

}  // namespace

int ParseNote(std::string_view name) {
  std::size_t used = 0;
  const int pc = PitchClass(name, used);
  // The length test comes first, so name[used] is read only when it exists.
  if (name.size() != used + 1 || name[used] < '1' || name[used] > '3') Fail("bad octave", name);
  // An accidental may cross the octave: "cb2" is 12 - 1 = 11, or B-1, while "cb1" gives -1 and is
  // refused. "g#3" is 24 + 8 = 32.
  const int note = (name[used] - '1') * 12 + pc;
  if (note < 0 || note >= kNotes) Fail("note out of range", name);
  return note;
}

Chord ParseChord(std::string_view name) {
  std::size_t used = 0;
  // Adding 12 before the remainder wraps "Cb" from -1 to 11, keeping the root in 0..11.
  Chord chord{(PitchClass(name, used) + 12) % 12, false};
  if (name.substr(used) == "m") {
    chord.minor = true;
  } else if (used != name.size()) {
    Fail("bad chord", name);
  }
  return chord;
}

Progression ParseProgression(std::string_view names) {
  std::istringstream in{std::string(names)};
  Progression chords;
  std::string name;
  int count = 0;
  while (in >> name) {
    // Tested before the store, so a fifth name cannot write past the array.
    if (count == kBars) Fail("more than four chords", names);
    chords[static_cast<std::size_t>(count++)] = ParseChord(name);
  }
  if (count != kBars) Fail("fewer than four chords", names);
  return chords;
}

void PlaceMelody(Pattern& pattern, int channel, int sample, std::string_view tokens) {
  std::istringstream in{std::string(tokens)};
  std::string token;
  int row = 0;
  while (in >> token) {
    if (token == "|") continue;
    const std::size_t colon = token.find(':');
    if (colon == std::string::npos) Fail("token without length", token);
    const std::string what = token.substr(0, colon);
    std::string rest = token.substr(colon + 1);
    int volume = -1;
    // The volume is taken off first, which leaves "~" as the last character for the next test:
    // "8~@30" gives volume 0x30 (48), then vibrato, then length 8.
    if (const std::size_t at = rest.find('@'); at != std::string::npos) {
      volume = std::stoi(rest.substr(at + 1), nullptr, 16);
      rest.resize(at);
    }
    const bool vibrato = !rest.empty() && rest.back() == '~';
    if (vibrato) rest.pop_back();
    const int length = std::stoi(rest);
    // With length at least 1, this also proves row is below 64 before it is used as an index.
    if (length < 1 || row + length > kRows) Fail("note runs past the pattern", token);

    Cell& cell = pattern.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
    if (what == "^") {
      Cut(cell);
    } else if (what != "-") {
      cell.note = ParseNote(what);
      cell.sample = sample;
      if (volume >= 0) {
        cell.effect = kEffectVolume;
        cell.param = volume;
      }
      if (vibrato) {
        // Vibrato starts after four rows or half the note, whichever is shorter: row 4 of an 8-row
        // note, row 3 of a 6-row one. A cell has room for one effect, so a volume already set
        // there is kept.
        for (int r = row + std::min(4, length / 2); r < row + length; ++r) {
          Cell& held = pattern.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(channel)];
          if (held.effect == 0 && held.param == 0) {
            held.effect = kEffectVibrato;
            held.param = kVibratoParam;
          }
        }
      }
    }
    row += length;
  }
  if (row != kRows) Fail("melody does not fill the pattern", tokens);
}

void PlaceChordGrid(Pattern& pattern, int channel, const ChordVoice& voice,
                    const Progression& chords, std::string_view grid) {
  const std::string rows = Rows(grid);
  for (int row = 0; row < kRows; ++row) {
    const char c = rows[static_cast<std::size_t>(row)];
    Cell& cell = pattern.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
    if (c == '-') continue;
    if (c == '.') {
      Cut(cell);
      continue;
    }
    // Chords change by bar: rows 0 to 15 use the first, 16 to 31 the second.
    const Chord& chord = chords[static_cast<std::size_t>(row / kRowsPerBar)];
    int interval = 0;
    switch (c) {
      case '1':
        interval = 0;
        break;
      case '3':
        interval = chord.minor ? 3 : 4;
        break;
      case '5':
        interval = 7;
        break;
      case '7':
        interval = 10;
        break;
      case '8':
        interval = 12;
        break;
      default:
        Fail("bad chord grid character", grid);
    }
    // Lifts the chord root to the first matching pitch at or above lowest. With lowest 17 (F-2), A
    // (9) gives 17 + (9 - 5 + 12) % 12 = 21, and E (4) gives 28, the highest root.
    const int root = voice.lowest + (chord.root - voice.lowest % 12 + 12) % 12;
    cell.note = root + interval;
    if (cell.note >= kNotes) Fail("chord note above B-3", grid);
    cell.sample = chord.minor ? voice.minor_sample : voice.major_sample;
  }
}

void PlaceDrums(Pattern& pattern, int channel, std::span<const DrumHit> kit,
                std::string_view grid) {
  const std::string rows = Rows(grid);
  for (int row = 0; row < kRows; ++row) {
    const char c = rows[static_cast<std::size_t>(row)];
    if (c == '-') continue;
    const DrumHit* hit = nullptr;
    // The loop does not stop at a match, so the last entry wins if a kit repeats a key.
    for (const DrumHit& h : kit)
      if (h.key == c) hit = &h;
    if (hit == nullptr) Fail("no drum for this key", grid);
    Cell& cell = pattern.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
    // Replaces the whole cell. A volume of -1 writes no effect, which leaves the sample's own
    // volume in force.
    cell = Cell{hit->note, hit->sample, hit->volume >= 0 ? kEffectVolume : 0,
                hit->volume >= 0 ? hit->volume : 0};
  }
}

}  // namespace modmaker
