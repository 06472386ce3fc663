/*
 * Serialises a module into ProTracker file bytes and converts notes to periods and playback rates.
 * WriteModule checks the song-wide limits, then appends each part to one vector: title, sample
 * headers, order table, signature, patterns, sample data. The Put helpers only append, so the
 * order of the calls is the file layout. A failed check throws, so a caller gets a whole file or
 * none.
 */
#include "mod_file.h"

#include <algorithm>
#include <stdexcept>

namespace modmaker {
namespace {

constexpr int kPeriods[kNotes] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 340, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // octave 3
};

constexpr double kPalClock = 7093789.2;

void Require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

// Fills a fixed field: short text is padded with zeros, longer text is cut without an error.
void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// Sizes are stored in 2-byte words, high byte first: 3136 bytes become 1568 words, written 0x06
// 0x20. An odd size would lose its last byte, hence the even checks in CheckSample.
void PutWord(std::vector<std::uint8_t>& out, std::size_t bytes) {
  const std::size_t words = bytes / 2;
  out.push_back(static_cast<std::uint8_t>(words >> 8));
  out.push_back(static_cast<std::uint8_t>(words & 0xFF));
}

void CheckSample(const Sample& s) {
  Require(s.data.size() % 2 == 0 && s.data.size() <= kMaxSampleBytes, "sample length");
  Require(s.volume >= 0 && s.volume <= 64, "sample volume");
  Require(s.loop_start % 2 == 0 && s.loop_length % 2 == 0, "odd sample loop");
  Require(s.loop_length == 0 || s.loop_start + s.loop_length <= s.data.size(),
          "sample loop outside the sample");
}

// The sample number is split around the 12-bit period: note 0 (856, 0x358) with sample 17, effect
// 0xC and param 0x20 gives 13 58 1C 20 in hex.
void PutCell(std::vector<std::uint8_t>& out, const Cell& c, int sample_count) {
  Require(c.note >= -1 && c.note < kNotes, "note out of range");
  Require(c.sample >= 0 && c.sample <= sample_count, "cell sample out of range");
  Require(c.effect >= 0 && c.effect <= 0xF && c.param >= 0 && c.param <= 0xFF, "cell effect");
  const int period = c.note < 0 ? 0 : Period(c.note);
  out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | (period >> 8)));
  out.push_back(static_cast<std::uint8_t>(period & 0xFF));
  out.push_back(static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
  out.push_back(static_cast<std::uint8_t>(c.param));
}

}  // namespace

// Does no range check: note must be 0 to kNotes - 1, so PutCell handles -1 itself.
int Period(int note) { return kPeriods[note]; }

double PlaybackRate(int note) { return kPalClock / (2.0 * Period(note)); }

std::vector<std::uint8_t> WriteModule(const Module& module) {
  const int sample_count = static_cast<int>(module.samples.size());
  const int pattern_count = static_cast<int>(module.patterns.size());
  Require(sample_count <= kMaxSamples, "too many samples");
  Require(pattern_count >= 1 && pattern_count <= kMaxPatterns, "pattern count");
  Require(!module.order.empty() && module.order.size() <= kMaxOrders, "song length");
  for (int p : module.order) Require(p >= 0 && p < pattern_count, "order names no pattern");
  // Readers count the patterns from the highest number in the order table.
  Require(*std::max_element(module.order.begin(), module.order.end()) == pattern_count - 1,
          "the last pattern is never played");

  std::vector<std::uint8_t> out;
  PutText(out, module.title, 20);
  // Unused slots are written too, as the header has a fixed size: 20 + 31 * 30 + 2 + 128 + 4 =
  // 1084 bytes.
  for (int slot = 0; slot < kMaxSamples; ++slot) {
    const Sample empty;
    const Sample& s = slot < sample_count ? module.samples[slot] : empty;
    CheckSample(s);
    PutText(out, s.name, 22);
    PutWord(out, s.data.size());
    out.push_back(0);  // finetune
    out.push_back(static_cast<std::uint8_t>(s.volume));
    PutWord(out, s.loop_length == 0 ? 0 : s.loop_start);
    // An unlooped sample gets a one-word loop at its start, the two bytes ToSampleData keeps
    // silent.
    PutWord(out, s.loop_length == 0 ? 2 : s.loop_length);
  }
  out.push_back(static_cast<std::uint8_t>(module.order.size()));
  out.push_back(127);
  for (int i = 0; i < kMaxOrders; ++i)
    out.push_back(
        static_cast<std::uint8_t>(i < static_cast<int>(module.order.size()) ? module.order[i] : 0));
  for (char c : std::string("M.K.")) out.push_back(static_cast<std::uint8_t>(c));

  for (const Pattern& pattern : module.patterns)
    for (const auto& row : pattern.rows)
      for (const Cell& cell : row) PutCell(out, cell, sample_count);
  // Nothing separates the samples; the header lengths alone tell where each begins, so slot order
  // must match.
  for (const Sample& s : module.samples)
    for (std::int8_t v : s.data) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

}  // namespace modmaker
