// The smoothing-with-fade pass and the 28-row disc shared by the effects.
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace screen {

// Each pixel of rows 1..198 (and row 199's first column) becomes half itself
// plus a sixteenth of each of its eight neighbours, less the fade when above
// it. In place, the neighbours above and to the left are already new.
// Runs on the fastest path below that the processor has.
void BlurFadePage(const std::uint8_t* source, ScreenPage destination, std::uint8_t fade);

// kGeneric runs anywhere, with the target's base vectors (SSE2 on x86-64);
// kAvx2, on an x86 processor with AVX2, has its own pass in place and the
// generic one for a separate destination. Both give the same bytes.
enum class BlurFadePath { kGeneric, kAvx2 };
bool BlurFadePathAvailable(BlurFadePath path);
// On the given path, which must be available.
void BlurFadePage(const std::uint8_t* source, ScreenPage destination, std::uint8_t fade,
                  BlurFadePath path);

// A filled disc 28 pixels wide and high (columns x-14..x+13, rows y-13..y+14)
// on the WorkPage.
void DrawDisc(std::int16_t x, std::int16_t y, std::uint8_t colour);

}  // namespace screen
