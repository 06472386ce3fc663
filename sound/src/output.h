// The kit's sound output: the machine's audio stream, with the playing
// module hooked into its source. The host's audio callback stands in for
// the timer interrupt.
#pragma once

#include "platform/machine.h"

namespace sound::detail {

// Opens the machine's audio in format; silent renders the song but plays
// nothing.
void StartOutput(const machine::AudioFormat& format, bool silent);
bool OutputStarted();
void StopOutput();
// Unhooks the playing module, if any.
void StopPlayer();

}  // namespace sound::detail
