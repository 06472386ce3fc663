// crt::Down in AVX-512: this file alone is built for it, and only runs
// where the processor has it.
#include <immintrin.h>

#include <cstdint>

#include "crt_down.h"
#include "crt_rows.h"

namespace machine::crt {
namespace {

struct Avx512 {
  using F = __m512;
  static constexpr int kLanes = 16;
  static F Load(const float* p) { return _mm512_loadu_ps(p); }
  static F Set(float v) { return _mm512_set1_ps(v); }
  static F Mul(F a, F b) { return _mm512_mul_ps(a, b); }
  static F MulAdd(F a, F b, F c) { return _mm512_add_ps(_mm512_mul_ps(a, b), c); }
  static F Min(F a, F b) { return _mm512_min_ps(a, b); }
  static F Max(F a, F b) { return _mm512_max_ps(a, b); }
  static F Sqrt(F a) { return _mm512_sqrt_ps(a); }
  static void StoreBytes(F x, std::uint8_t* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm512_cvtusepi32_epi8(_mm512_cvttps_epi32(x)));
  }
};

}  // namespace

void DownAvx512(const RowTerms& terms, const RowInputs& in, int c0, int c1, std::uint8_t* out) {
  DownOn<Avx512>(terms, in, c0, c1, out);
}

}  // namespace machine::crt
