// The monitor's inner loops: a source row spread across the output's
// columns, and an output row made of the beams and the glow around it.
#pragma once

#include <cstdint>

namespace machine::crt {

// How an output row takes the light of the beams above, at and below its
// nearest one: a beam of linear value v gives v * (a + c * v) (its height
// grows with v). And the glow grid's row above the row's centre, with the
// share of the one below.
struct RowTerms {
  int beam = 0;
  float a[3] = {}, c[3] = {};
  int glow = 0;
  float glow_share = 0;
};

// The rows an output row is made of: 3 floats an output column each.
struct RowInputs {
  const float* beams[3];
  const float* glow[2];
  const float* mask;  // null: no grille
};

// The room Across may read past the end of a line, in pixels, and of its
// weights, in floats.
constexpr int kLineSlack = 8, kWeightSlack = 32;

// How a source row spreads across the output: column x weighs `taps`
// pixels from first[x] on by weights[x * taps + j]. Where the weights
// repeat every `period` columns (0: they do not, or the period is long),
// quads holds them for the four columns from each column p of a period:
// 16 floats a tap, tap j of column p + q (mod period) 4 times from q * 4,
// at quads[(p * taps + j) * 16].
struct Spread {
  const int* first = nullptr;
  const float* weights = nullptr;
  int taps = 0;
  int period = 0;
  const float* quads = nullptr;
};

// Output columns x0..x1 of a source row: line holds the row in linear light,
// 4 floats a pixel. Writes 3 floats a column (and one past the last).
void Across(const float* line, const Spread& spread, int x0, int x1, float* out);

// Components c0..c1 of an output row, encoded to 8 bits.
void Down(const RowTerms& terms, const RowInputs& in, int c0, int c1, std::uint8_t* out);

// out[i] = the sum of kernel[k] * in[i + (k - radius) * step] over k, in
// that order, for i in 0..n.
void Blur(const float* in, std::ptrdiff_t step, const float* kernel, int radius, int n, float* out);

// Output columns x0..x1 of a row of cells (3 floats each): column x mixes
// cell column[x] with the next by share[x]. Writes 3 floats a column (and
// one past the last).
void Mix(const float* cells, const int* column, const float* share, int x0, int x1, float* out);

// Where Pack puts a pixel's red, green and blue bytes, and a fourth byte
// (offset -1: none) of its own value.
struct Pixel32 {
  int red, green, blue, fourth;
  std::uint8_t fourth_value;
};
// n pixels of RGB triples as 4 bytes each. rgb may be read 4 bytes past the
// last triple.
void Pack(const std::uint8_t* rgb, int n, const Pixel32& layout, std::uint8_t* out);

#ifdef BUMPSHOW_CRT_AVX
// Down and Pack on processors with AVX2, and all but Down also with
// AVX-512 (F and BW).
void DownAvx2(const RowTerms& terms, const RowInputs& in, int c0, int c1, std::uint8_t* out);
void PackAvx2(const std::uint8_t* rgb, int n, const Pixel32& layout, std::uint8_t* out);
void DownAvx512(const RowTerms& terms, const RowInputs& in, int c0, int c1, std::uint8_t* out);
// Across from x0 on while the columns' taps fit its vectors; returns the
// first column it left.
int AcrossAvx512(const float* line, const Spread& spread, int x0, int x1, float* out);
void PackAvx512(const std::uint8_t* rgb, int n, const Pixel32& layout, std::uint8_t* out);
// Mix from x0 on while the columns' cells fit its vectors; returns the
// first column it left.
int MixAvx512(const float* cells, const int* column, const float* share, int x0, int x1,
              float* out);
// Blur from 0 on in vectors; returns the first i it left.
int BlurAvx512(const float* in, std::ptrdiff_t step, const float* kernel, int radius, int n,
               float* out);
#endif

}  // namespace machine::crt
