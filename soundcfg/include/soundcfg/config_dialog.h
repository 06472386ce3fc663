// The sound configuration dialog: card, port, IRQ, DMA, mixing rate and
// output mode, one list after another, filling sound::soundConfig.
#pragma once

#include <optional>
#include <string_view>

namespace soundcfg {

// Returns 1 when every question put was answered, 0 when Esc cancelled a
// list. Leaves the last list or entry box on the screen.
int RunConfigDialog();

// The blue screen with its title, help line and the window the lists use.
void DrawConfigScreen();

// Entry-box texts: hexadecimal (0-9, A-F, a-f) or decimal digits; an empty
// text reads as 0. Any other character, or a value above 65535, gives nothing.
std::optional<unsigned> ParseHexadecimal(std::string_view text);
std::optional<unsigned> ParseDecimal(std::string_view text);

}  // namespace soundcfg
