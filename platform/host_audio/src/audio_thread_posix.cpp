#include <pthread.h>
#include <sched.h>

#include "audio_thread.h"

namespace machine {

void RaiseAudioThreadPriority() {
  int policy = SCHED_OTHER;
  sched_param param{};
  if (pthread_getschedparam(pthread_self(), &policy, &param) != 0 || policy != SCHED_OTHER) return;
  // Low among real-time threads: above every ordinary one, below the
  // sound server's own.
  param.sched_priority = sched_get_priority_min(SCHED_RR) + 4;
  pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

}  // namespace machine
