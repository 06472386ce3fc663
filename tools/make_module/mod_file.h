// ProTracker "M.K." modules: four channels, 31 sample slots, patterns of 64
// rows, 8-bit signed samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace modmaker {

inline constexpr int kChannels = 4;
inline constexpr int kRows = 64;
inline constexpr int kNotes = 36;  // C-1 to B-3
inline constexpr int kMaxSamples = 31;
inline constexpr int kMaxPatterns = 64;
inline constexpr int kMaxOrders = 128;
inline constexpr std::size_t kHeaderBytes = 1084;
inline constexpr std::size_t kPatternBytes = kRows * kChannels * 4;
inline constexpr std::size_t kMaxSampleBytes = 0xFFFF * 2;

inline constexpr int kEffectArpeggio = 0x0;
inline constexpr int kEffectVibrato = 0x4;
inline constexpr int kEffectVolume = 0xC;

// The Amiga period of a note at finetune 0: 0 is C-1 (856), 35 is B-3 (113).
int Period(int note);
// The sample rate at which a note plays a sample (PAL Amiga clock).
double PlaybackRate(int note);

struct Cell {
  int note = -1;   // -1: no note
  int sample = 0;  // 1..31; 0: none
  int effect = 0;
  int param = 0;
};

struct Pattern {
  std::array<std::array<Cell, kChannels>, kRows> rows{};
};

struct Sample {
  std::string name;
  std::vector<std::int8_t> data;  // an even number of bytes
  int volume = 64;                // 0..64
  std::size_t loop_start = 0;     // bytes, even
  std::size_t loop_length = 0;    // bytes, even; 0: plays once
};

struct Module {
  std::string title;
  std::vector<Sample> samples;  // slot 1 first
  std::vector<Pattern> patterns;
  std::vector<int> order;  // pattern numbers, in song order
};

// The module's file bytes; throws std::invalid_argument when a part does
// not fit the format.
std::vector<std::uint8_t> WriteModule(const Module& module);

}  // namespace modmaker
