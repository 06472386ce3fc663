// The closing text screen's parts: the lightning bolt and direct text output.
#pragma once

#include <cstdint>
#include <string_view>

namespace demo {

// The bolt drawn downward in four stages, shown whole in white, the
// background flashes, then faded through light grey, dark grey and blue to
// black. Ends with the cursor at column 1, row 25.
void StrikeLightning();
// Clears the screen and writes the whole bolt in colour; waits 40 ms.
void DrawBoltPicture(int colour);
// Writes text (code page 437 bytes) with attribute straight into text memory
// from the 1-based column and row; no cursor move, no scrolling. Cells past
// the end of the screen are not written.
void PutTextAt(std::string_view text, int column, int row, std::uint8_t attribute);

}  // namespace demo
