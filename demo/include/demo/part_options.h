// The options that pick where the show starts, for the programs that run it.
#pragma once

#include "demo/parts.h"
#include "platform/host_options.h"

namespace demo {

// --only NAME: that part on its own. --from NAME: the show from that part to
// the end. Each sets its own part and clears the other's, so the later wins.
machine::HostOption OnlyOption(const Part*& only, const Part*& from);
machine::HostOption FromOption(const Part*& only, const Part*& from);

}  // namespace demo
