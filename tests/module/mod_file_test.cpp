/*
 * Tests the module writer and the text notation that fills its patterns. The writer tests start
 * from a small valid module, which is either read back through libopenmpt or spoiled in one way
 * that must be refused. The notation tests parse short strings into a pattern and check single
 * cells, where note 0 is the lowest and -1 means no note.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <libopenmpt/libopenmpt.hpp>
#include <stdexcept>
#include <vector>

#include "mod_file.h"
#include "notation.h"

namespace {

using namespace modmaker;

Module OneSampleModule() {
  Module m;
  m.title = "scale";
  m.samples.resize(17);
  // Index 16 is sample number 17, since cells count samples from 1. A number above 15 needs both
  // of the nibbles that a MOD cell sets aside for it.
  m.samples[16] = Sample{"tone", std::vector<std::int8_t>(64, 40), 64, 0, 64};
  m.patterns.resize(1);
  m.order = {0};
  return m;
}

TEST(ModFile, PeriodsAreTheProTrackerTable) {
  EXPECT_EQ(Period(0), 856);
  EXPECT_EQ(Period(12), 428);
  EXPECT_EQ(Period(35), 113);
  // Equal temperament within 6 cents, as the table was rounded.
  for (int n = 0; n < kNotes; ++n) {
    // Twelve notes halve the period, so note 12 gives 428. Note 35 gives about 113.4 against the
    // table's 113, which is 0.3 percent off.
    const double ideal = 856 * std::pow(2.0, -n / 12.0);
    EXPECT_NEAR(Period(n) / ideal, 1.0, 0.004) << "note " << n;
  }
}

TEST(ModFile, LibraryReadsBackEveryNoteAndAHighSampleNumber) {
  Module m = OneSampleModule();
  for (int n = 0; n < kNotes; ++n) m.patterns[0].rows[n][2] = Cell{n, 17, kEffectVolume, 0x20 + n};
  const std::vector<std::uint8_t> bytes = WriteModule(m);
  ASSERT_EQ(bytes.size(), kHeaderBytes + kPatternBytes + 64);
  openmpt::module mod(bytes.data(), std::size_t{bytes.size()});
  ASSERT_EQ(mod.get_metadata("type"), "mod");
  // The library numbers notes from its own base, so the others are checked relative to the first.
  const int first = mod.get_pattern_row_channel_command(0, 0, 2, openmpt::module::command_note);
  for (int n = 0; n < kNotes; ++n) {
    EXPECT_EQ(mod.get_pattern_row_channel_command(0, n, 2, openmpt::module::command_note),
              first + n);
    EXPECT_EQ(mod.get_pattern_row_channel_command(0, n, 2, openmpt::module::command_instrument),
              17);
  }
  EXPECT_EQ(mod.get_pattern_row_channel_command(0, 36, 2, openmpt::module::command_note), 0);
}

TEST(ModFile, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    void (*spoil)(Module&);
  };
  const Case cases[] = {
      {"odd sample length", [](Module& m) { m.samples[16].data.push_back(0); }},
      {"loop past the end", [](Module& m) { m.samples[16].loop_start = 2; }},
      {"order past the patterns", [](Module& m) { m.order = {1}; }},
      {"pattern never played", [](Module& m) { m.patterns.resize(2); }},
      {"note above B-3", [](Module& m) { m.patterns[0].rows[0][0].note = kNotes; }},
      {"sample slot unused", [](Module& m) { m.patterns[0].rows[0][0].sample = 18; }},
  };
  // The unspoiled module must be accepted, otherwise the refusals below would prove nothing about
  // the individual changes.
  EXPECT_NO_THROW(WriteModule(OneSampleModule()));
  for (const Case& c : cases) {
    Module m = OneSampleModule();
    c.spoil(m);
    EXPECT_THROW(WriteModule(m), std::invalid_argument) << c.what;
  }
}

TEST(Notation, ChordGridsFollowRootQualityAndOctave) {
  Pattern p;
  const ChordVoice voice{12, 5, 6};  // roots C-2..B-2; minor 5, major 6
  // Each chord fills one bar of 16 rows, and the digits pick root, third, fifth and octave. Am has
  // root 12 + 9 = 21, so it gives 21, 24, 28 and 33.
  PlaceChordGrid(p, 1, voice, ParseProgression("Am E Bb C#m"), "1358------------");
  const int expected[4][4] = {
      {21, 24, 28, 33}, {16, 20, 23, 28}, {22, 26, 29, 34}, {13, 16, 20, 25}};
  const int samples[4] = {5, 6, 6, 5};
  for (int bar = 0; bar < 4; ++bar) {
    for (int i = 0; i < 4; ++i) {
      const Cell& c = p.rows[bar * 16 + i][1];
      EXPECT_EQ(c.note, expected[bar][i]) << "bar " << bar << " step " << i;
      EXPECT_EQ(c.sample, samples[bar]);
    }
    EXPECT_EQ(p.rows[bar * 16 + 4][1].note, -1);
  }
}

TEST(Notation, MelodyPlacesNotesVibratoAndCuts) {
  Pattern p;
  // The lengths add up to 64 rows. The tilde starts vibrato on the fifth row of the note, the
  // volume after @ is hexadecimal, and ^ silences the channel by setting volume 0 without a new
  // note.
  PlaceMelody(p, 0, 2, "a2:8~ -:8 | g#3:4@30 ^:12 | c1:32");
  EXPECT_EQ(p.rows[0][0].note, 21);
  EXPECT_EQ(p.rows[0][0].sample, 2);
  EXPECT_EQ(p.rows[3][0].effect, 0);
  for (int r = 4; r < 8; ++r) EXPECT_EQ(p.rows[r][0].effect, kEffectVibrato) << r;
  EXPECT_EQ(p.rows[8][0].effect, 0);
  EXPECT_EQ(p.rows[16][0].note, 32);
  EXPECT_EQ(p.rows[16][0].effect, kEffectVolume);
  EXPECT_EQ(p.rows[16][0].param, 0x30);
  EXPECT_EQ(p.rows[20][0].effect, kEffectVolume);
  EXPECT_EQ(p.rows[20][0].param, 0);
  EXPECT_EQ(p.rows[20][0].note, -1);
  EXPECT_EQ(p.rows[32][0].note, 0);

  // In order: too few rows, too many rows, an unknown note letter, a note above the range, and a
  // missing length.
  for (const char* bad : {"a2:60", "a2:68", "h2:64", "a4:64", "a2"}) {
    Pattern q;
    EXPECT_THROW(PlaceMelody(q, 0, 2, bad), std::invalid_argument) << bad;
  }
}

}  // namespace
