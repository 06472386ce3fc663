// Batches of random discs that spread and pulse under the smoothing pass in
// a grey wave palette.
#pragma once

#include <cstdint>

namespace demo::discs {

inline constexpr std::int32_t kFrames = 1000;
// Discs fall on every kBatchEvery-th frame, kBatchSize at a time.
inline constexpr std::int32_t kBatchEvery = 20;
inline constexpr int kBatchSize = 10;

struct DiscsState {
  std::int32_t frame = 0;
};

// Greys from 1 to 62 that repeat every 71 entries (a period of 14.2 indices).
void SetGreyWavePalette();
// count discs into the WorkPage, each at a random centre in columns 20..299
// and rows 20..179 in a random colour.
void DrawRandomDiscs(int count);

void SetUpBlurredDiscs(DiscsState& state);
// One frame: smooth, show, and on batch frames drop the discs. False after
// the last.
bool BlurredDiscsFrame(DiscsState& state);

}  // namespace demo::discs
