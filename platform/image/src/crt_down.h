// The body of crt::Down on one kind of vector, for each instruction set's
// file. V gives: F, kLanes, Load, Set, Mul, MulAdd (a * b + c, rounded
// twice: every instruction set gives the same bytes), Min, Max, Sqrt,
// StoreBytes (kLanes values of 0..255.5 as bytes). The rows may be read a
// vector past c1.
#pragma once

#include <cstdint>

#include "crt_rows.h"

namespace machine::crt {
namespace {

// Linear light to its 8-bit encoding, x^(1 / 2.2): s * P(s) of s = sqrt(x),
// P fitted so that it is within 0.66 of 255 and P(1) = 1.
constexpr float kEncode[4] = {1.3180359f, -0.9338957f, 1.0609806f, -0.4451208f};

template <typename V, bool kMask>
inline void DownBody(const RowTerms& terms, const RowInputs& in, int c0, int c1,
                     std::uint8_t* out) {
  using F = typename V::F;
  const F a0 = V::Set(terms.a[0]), a1 = V::Set(terms.a[1]), a2 = V::Set(terms.a[2]);
  const F k0 = V::Set(terms.c[0]), k1 = V::Set(terms.c[1]), k2 = V::Set(terms.c[2]);
  const F g1 = V::Set(terms.glow_share), g0 = V::Set(1 - terms.glow_share);
  const F e0 = V::Set(kEncode[0]), e1 = V::Set(kEncode[1]), e2 = V::Set(kEncode[2]),
          e3 = V::Set(kEncode[3]);
  const F one = V::Set(1), zero = V::Set(0), scale = V::Set(255), half = V::Set(0.5f);
  auto pixel = [&](int i) {
    const F v0 = V::Load(in.beams[0] + i), v1 = V::Load(in.beams[1] + i),
            v2 = V::Load(in.beams[2] + i);
    F x = V::Mul(g0, V::Load(in.glow[0] + i));
    x = V::MulAdd(g1, V::Load(in.glow[1] + i), x);
    x = V::MulAdd(V::MulAdd(k0, v0, a0), v0, x);
    x = V::MulAdd(V::MulAdd(k1, v1, a1), v1, x);
    x = V::MulAdd(V::MulAdd(k2, v2, a2), v2, x);
    if constexpr (kMask) x = V::Mul(x, V::Load(in.mask + i));
    x = V::Max(V::Min(x, one), zero);
    const F s = V::Sqrt(x);
    F p = V::MulAdd(s, e3, e2);
    p = V::MulAdd(p, s, e1);
    p = V::MulAdd(p, s, e0);
    return V::MulAdd(V::Mul(p, s), scale, half);
  };
  int i = c0;
  for (; i + V::kLanes <= c1; i += V::kLanes) V::StoreBytes(pixel(i), out + i);
  // The last few (the rows have a vector's room past their end).
  if (i < c1) {
    std::uint8_t last[V::kLanes];
    V::StoreBytes(pixel(i), last);
    for (int j = 0; i + j < c1; ++j) out[i + j] = last[j];
  }
}

template <typename V>
inline void DownOn(const RowTerms& terms, const RowInputs& in, int c0, int c1, std::uint8_t* out) {
  if (in.mask) {
    DownBody<V, true>(terms, in, c0, c1, out);
  } else {
    DownBody<V, false>(terms, in, c0, c1, out);
  }
}

}  // namespace
}  // namespace machine::crt
