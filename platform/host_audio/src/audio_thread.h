// The audio thread's scheduling: it answers the output's requests ahead of
// everything else the host runs, where the host allows it.
#pragma once

namespace machine {

// Called on the audio thread: real-time scheduling at a low real-time
// priority when the host grants it (a privileged user, an RLIMIT_RTPRIO),
// else as it was. SDL asks the same of rtkit where a desktop runs one.
void RaiseAudioThreadPriority();

}  // namespace machine
