// The host's local time of day, as the machine's clock reports it.
#pragma once

#include <chrono>

#include "platform/machine.h"

namespace machine {

// The local time of day at a moment of the host's clock, to the hundredth.
TimeOfDay LocalTimeOfDay(std::chrono::system_clock::time_point moment);

}  // namespace machine
