/*
 * Holds the tune as text and assembles it into a Module. Each Section gives four chords and one
 * Part per channel, and Build turns it into a pattern through the notation functions. A section's
 * place in the table is its pattern number, which kOrder refers to by name. The text is parsed
 * when the tool runs, so a mistake in a line shows up as an exception then, not at compile time.
 */
#include "song.h"

#include <array>

#include "instruments.h"
#include "notation.h"

namespace modmaker {
namespace {

// Each voice is lowest root, minor sample, major sample. Bass and pluck name one sample twice, so
// chord quality only moves their '3'; the pad has the third built into its sample and must switch.
// Notes may not pass 35: the arp's highest root, 23, still allows '8', but the pad's, 28, allows
// only up to '5'.
constexpr ChordVoice kBassVoice = {0, kBass, kBass};          // roots C-1..B-1
constexpr ChordVoice kPadVoice = {17, kPadMinor, kPadMajor};  // roots F-2..E-3
constexpr ChordVoice kArpVoice = {12, kPluck, kPluck};        // roots C-2..B-2

// 'g' and 'x' are quiet forms of the snare and closed hat: volume 20 instead of 50, and 18 instead
// of 30.
constexpr DrumHit kKit[] = {
    {'k', kKick, kKickNote, -1},       {'s', kSnare, kSnareNote, -1},
    {'g', kSnare, kSnareNote, 0x14},   {'h', kClosedHat, kHatNote, -1},
    {'x', kClosedHat, kHatNote, 0x12}, {'o', kOpenHat, kHatNote, -1},
};

// kind decides which fields count: Build reads sample only for a melody and dereferences voice
// only for chords.
struct Part {
  enum Kind { kMelody, kChords, kDrums } kind;
  const char* text = nullptr;
  int sample = 0;                     // melody
  const ChordVoice* voice = nullptr;  // chords
};

Part Melody(const char* text) { return {Part::kMelody, text, kLead, nullptr}; }
// Keeps the address of voice, so the argument must outlive the Part; the constants above do, a
// temporary would not.
Part Chords(const ChordVoice& voice, const char* grid) { return {Part::kChords, grid, 0, &voice}; }
Part Drums(const char* grid) { return {Part::kDrums, grid, 0, nullptr}; }

// One pattern of 64 rows: chords holds four names, one a bar, and the index in parts is the
// channel number.
struct Section {
  const char* chords;
  // By channel: usually bass, drums, lead, pad; channels 1 and 4 sound on
  // the left, 2 and 3 on the right.
  std::array<Part, kChannels> parts;
};

// Grooves and lines shared by several sections.
constexpr const char* kWhole = "1---------------";
constexpr const char* kHalves = "1-------1-------";
// Over Am with the arp voice, the root is 21 and this plays 21, 28, 33, 28, 24, 28, 33, 28 on the
// even rows.
constexpr const char* kArpEighths = "1-5-8-5-3-5-8-5-";
constexpr const char* kArpSixteenths = "1358853113588531";
constexpr const char* kBassDrive = "1-1-8-1--11-8-1-";
// The '.' on row 6 silences the bass until the octave on row 8.
constexpr const char* kBassSway = "1---1-.-8-1---5-";
constexpr const char* kBackbeat =
    "k-h-s-h-k-h-s-h-|k-h-s-h-k-h-s-h-|k-h-s-h-k-h-s-h-|k-h-s-h-k-hks-ss";
// Matches kBackbeat except near the end of the last bar, where snares lead into the next pattern.
constexpr const char* kBackbeatFill =
    "k-h-s-h-k-h-s-h-|k-h-s-h-k-h-s-h-|k-h-s-h-k-h-s-h-|k-h-s-h-k-s-s-ss";
constexpr const char* kOpenBeat =
    "k-o-s-h-k-o-s-h-|k-o-s-h-k-o-s-h-|k-o-s-h-k-o-s-h-|k-o-s-h-k-s-sgss";
constexpr const char* kShuffle =
    "k--hs--hk-khs--h|k--hs--hk-khs--h|k--hs--hk-khs--h|k--hs--hk-khs-ss";
constexpr const char* kShuffleFill =
    "k--hs--hk-khs--h|k--hs--hk-khs--h|k--hs--hk-khs--h|s-s-s-ssg-sgs-ss";

// The lengths of a theme must add up to 64. PlaceMelody checks that total, while the bar marks are
// only for the reader, so keep each bar at 16 by hand: here 6 + 2 + 4 + 2 + 2.
constexpr const char* kThemeA1 =
    "a2:6 c3:2 e3:4 d3:2 c3:2 | a2:4 c3:4 f3:6 e3:2 | e3:8~ d3:4 c3:4 | d3:6 b2:2 g2:8~";
constexpr const char* kThemeA2 =
    "a2:6 c3:2 e3:4 a3:4 | g3:2 a3:2 g3:2 f3:2 e3:4 c3:4 | d3:2 e3:2 g3:4 e3:4 c3:4 |"
    " d3:4 b2:4 d3:2 e3:6~";
constexpr const char* kThemeA3 =
    "e3:2 a3:4 g3:2 a3:4 b3:2 a3:2 | a3:6 g3:2 f3:4 a3:4 | g3:8~ e3:4 g3:4 |"
    " b3:4 a3:4 g3:4 d3:4";
constexpr const char* kThemeB1 =
    "f3:4 e3:2 d3:2 a2:4 d3:4 | d3:4 b2:2 g2:2 b2:4 d3:4 | e3:4 g3:4 e3:2 d3:2 c3:4 |"
    " c3:4 e3:4 a2:8~";
// Bars three and four dwell on g#3, the third of E major, so this line goes with the chords "Dm G
// E E".
constexpr const char* kThemeB2 =
    "f3:4 e3:2 d3:2 f3:4 a3:4 | g3:6 f3:2 d3:4 b2:4 | g#3:4 b3:4 e3:4 g#3:4 |"
    " b3:8~ g#3:4 e3:4";
// The closing cut falls on row 56 and leaves the lead silent for the last eight rows.
constexpr const char* kThemeB3 =
    "a3:4 f3:2 e3:2 d3:4 f3:4 | g3:4 b3:4 a3:2 g3:2 f3:4 | e3:4 g#3:4 b3:4 g#3:4 | e3:8~ ^:8";

// The values index the patterns, so names must stay in the same sequence as the entries of
// Sections(). kPatternCount sizes that array: the compiler refuses an entry too many, but an entry
// too few leaves a section with null text.
enum SectionName : int {
  kIntro,
  kIntroBeat,
  kVerse,
  kVerseAnswer,
  kVerseHigh,
  kBridge,
  kBridgeTurn,
  kBridgeFill,
  kBreak,
  kBuild,
  kOutro,
  kEnd,
  kPatternCount
};

// Built once, on the first call, and shared by reference afterwards. The entries follow
// SectionName, from kIntro to kEnd.
const std::array<Section, kPatternCount>& Sections() {
  static const std::array<Section, kPatternCount> sections = {{
      {"Am F C G",
       {Chords(kBassVoice, ".---------------|----------------|1---------------|1---------------"),
        Drums("----------------|----------------|x-x-x-x-x-x-x-x-|x-x-x-x-x-h-h-hh"),
        Chords(kArpVoice, kArpEighths), Chords(kPadVoice, kWhole)}},
      {"Am F C G",
       {Chords(kBassVoice, "1--1--8-1--1--5-"),
        Drums("k---h---k---h---|k---h---k---h---|k---h---k---h---|k---h---k-s-s-ss"),
        Chords(kArpVoice, kArpEighths), Chords(kPadVoice, kWhole)}},
      {"Am F C G",
       {Chords(kBassVoice, kBassDrive), Drums(kBackbeat), Melody(kThemeA1),
        Chords(kPadVoice, kWhole)}},
      {"Am F C G",
       {Chords(kBassVoice, kBassDrive), Drums(kBackbeatFill), Melody(kThemeA2),
        Chords(kPadVoice, kWhole)}},
      {"Am F C G",
       {Chords(kBassVoice, kBassDrive), Drums(kOpenBeat), Melody(kThemeA3),
        Chords(kArpVoice, kArpSixteenths)}},
      {"Dm G C Am",
       {Chords(kBassVoice, kBassSway), Drums(kShuffle), Melody(kThemeB1),
        Chords(kPadVoice, kHalves)}},
      {"Dm G E E",
       {Chords(kBassVoice, kBassSway), Drums(kShuffle), Melody(kThemeB2),
        Chords(kPadVoice, kHalves)}},
      {"Dm G E E",
       {Chords(kBassVoice, kBassSway), Drums(kShuffleFill), Melody(kThemeB3),
        Chords(kPadVoice, kHalves)}},
      {"Am F C G",
       {Chords(kBassVoice, kWhole), Chords(kArpVoice, kArpEighths),
        Melody("e3:12~ d3:2 c3:2 | c3:12~ a2:2 c3:2 | e3:8~ g3:8~ | d3:16~"),
        Chords(kPadVoice, kWhole)}},
      {"F G E E",
       {Chords(kBassVoice, "1-1-1-1-1-1-1-1-"),
        Drums("k---k---k---k---|k---k---k---k---|k---k-h-k---k-h-|k-k-k-k-s-s-ssss"),
        Melody("a2:4 c3:4 f3:4 a3:4 | g3:4 d3:4 b2:4 d3:4 | e3:4 g#3:4 b3:4 g#3:4 |"
               " e3:4 g#3:4 b3:8~"),
        Chords(kPadVoice, kHalves)}},
      {"Am F C G",
       {Chords(kBassVoice, kBassDrive), Drums(kBackbeat), Melody(kThemeA1),
        Chords(kArpVoice, kArpSixteenths)}},
      {"Am F G Am",
       {Chords(kBassVoice, kWhole),
        Drums("x-x-x-x-x-x-x-x-|x-x-x-x-x-x-x-x-|----------------|----------------"),
        Melody("e3:16~ | c3:16~ | d3:8~ b2:8~ | a2:16~"), Chords(kPadVoice, kWhole)}},
  }};
  return sections;
}

// Intro, verse and its answer, the high verse, the bridge twice, a break
// and a build, the verses and the bridge again, outro.
constexpr int kOrder[] = {
    kIntro,      kIntroBeat, kVerse,      kVerseAnswer, kVerse, kVerseHigh, kBridge,
    kBridgeTurn, kBridge,    kBridgeFill, kBreak,       kBuild, kVerse,     kVerseAnswer,
    kVerseHigh,  kBridge,    kBridgeFill, kOutro,       kEnd,
};

// Each part writes only its own channel, so the parts do not affect one another. The chords are
// parsed for every section and shared by all its chord parts, which keeps bass, arpeggio and pad
// in the same harmony.
Pattern Build(const Section& section) {
  Pattern pattern;
  const Progression chords = ParseProgression(section.chords);
  for (int channel = 0; channel < kChannels; ++channel) {
    const Part& part = section.parts[static_cast<std::size_t>(channel)];
    switch (part.kind) {
      case Part::kMelody:
        PlaceMelody(pattern, channel, part.sample, part.text);
        break;
      case Part::kChords:
        PlaceChordGrid(pattern, channel, *part.voice, chords, part.text);
        break;
      case Part::kDrums:
        PlaceDrums(pattern, channel, kKit, part.text);
        break;
    }
  }
  return pattern;
}

}  // namespace

Module DefaultSong() {
  Module module;
  module.title = "tavrin lightning";
  // Cells hold slot numbers from the Instrument enum, so MakeInstruments must return samples in
  // that order: kLead is 2 and means samples[1].
  module.samples = MakeInstruments();
  for (const Section& section : Sections()) module.patterns.push_back(Build(section));
  // kOrder includes kEnd, the highest pattern number, as WriteModule requires of the order table.
  module.order.assign(std::begin(kOrder), std::end(kOrder));
  return module;
}

std::vector<std::uint8_t> BuildDefaultModule() { return WriteModule(DefaultSong()); }

}  // namespace modmaker
