// What the smoothing pass's instruction-set variants share.
#pragma once

#include <cstdint>

#include "screen/screen.h"

#if defined(__x86_64__) || defined(__i386__)
#define PAGE_FILTER_X86 1
#else
#define PAGE_FILTER_X86 0
#endif

namespace screen::page_filter {

// The pass covers pixels kFirst..kLast: every row but the first and last,
// and the last row's first pixel.
inline constexpr int kFirst = kWidth;
inline constexpr int kLast = kPageBytes - kWidth;

// Pixels begin..end - 1 one at a time, reading 0 beyond the page.
void EdgePixels(const std::uint8_t* source, std::uint8_t* destination, int begin, int end,
                unsigned fade);

#if PAGE_FILTER_X86
bool HasAvx2();
void BlurInPlaceAvx2(std::uint8_t* page, unsigned fade);
#endif

}  // namespace screen::page_filter
