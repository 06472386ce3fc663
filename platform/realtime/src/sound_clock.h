// The machine's clock on the host's: with sound, the music heard (the
// output's position, output_position.h), approached smoothly so that
// refreshes stay even: an offset is taken up a little at a time, and only
// one of over 100 ms at once (ahead: the clock jumps; behind: it waits for
// the music). Without sound, or once the output stops, the host's clock
// from where the music was. From the music's start until it is heard the
// clock holds, for a few seconds at most. The machine's thread alone asks
// the time; the output's thread tells its requests.
#pragma once

#include <cstdint>

#include "output_position.h"

namespace machine {

class SoundClock {
 public:
  // The clock reads 0 at host time `host`.
  explicit SoundClock(std::int64_t host);

  // The machine's time at host time `host` (never less than before);
  // `output_stopped`: the output says it no longer plays.
  std::int64_t Now(std::int64_t host, bool output_stopped = false);

  // The output opened (rate, frames that wait in it); it is followed from
  // the next MarkMusic on.
  void Open(int rate, std::int64_t latency);
  void Close();
  // From the output's thread: it asked for frames at `host`.
  void Asked(std::int64_t host, std::int64_t frames) { position_.Asked(host, frames); }
  // The samples the source gives from now on are the music from now on.
  void MarkMusic(std::int64_t host);

  // The clock stops at `host`, and goes on at the later `host` where it
  // stopped.
  void Pause(std::int64_t host);
  void Resume(std::int64_t host);

  // The clock follows an output's music.
  bool following() const { return following_; }
  // It holds for the music (as last read): sleeps should be short.
  bool holding() const;
  // Once, after the followed output stopped: the clock went on by the host's.
  bool TakeStopped();

 private:
  OutputPosition position_;
  std::int64_t host_;     // of the last reading
  std::int64_t now_ = 0;  // the machine's time then
  bool open_ = false;
  bool following_ = false;
  std::int64_t music_zero_ = 0;      // the machine's time at the music's first frame
  std::int64_t waiting_since_ = -1;  // host time the clock began to hold for the music
  bool catching_up_ = false;         // held until the music reaches the clock
  bool paused_ = false;
  bool stopped_ = false;
};

}  // namespace machine
