#include "audio_thread.h"

namespace machine {

// SDL gives its audio thread THREAD_PRIORITY_TIME_CRITICAL on Windows.
void RaiseAudioThreadPriority() {}

}  // namespace machine
