// A PulseAudio server of a test's own (its runtime folder in a scratch
// folder, one null sink as its only output), the sink's monitor recorded as
// it plays, and where each recorded frame came from in the samples that
// were sent.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

namespace test_support {

class PulseServer {
 public:
  // Starts the server with a null sink of 16-bit frames at this rate and
  // number of channels; why() says what went wrong when it cannot.
  PulseServer(int rate, int channels);
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  const std::string& why() const { return why_; }
  // For PULSE_SERVER.
  std::string address() const { return "unix:" + socket_; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  ScratchFolder folder_;
  std::string socket_;
  int rate_, channels_;
  pid_t pid_ = -1;
  std::string why_;
};

// parec on the sink's monitor: the frames as they come, each read with the
// time it arrived (std::chrono::steady_clock, ns).
class MonitorRecording {
 public:
  explicit MonitorRecording(const PulseServer& server);
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  const std::string& why() const { return why_; }
  // Ends the recording; the frames and times stay.
  void Stop();
  // Interleaved samples.
  const std::vector<std::int16_t>& samples() const { return samples_; }
  // The frame recorded at host time t: the latest any read allows (a read
  // that came late tells an earlier place).
  double FrameAt(std::int64_t t) const;

 private:
  void Read();

  int channels_, rate_;
  pid_t pid_ = -1;
  int pipe_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  struct Arrival {
    std::int64_t frames;  // recorded by then
    std::int64_t at;
  };
  std::vector<Arrival> arrivals_;
  std::string why_;
};

// The recording against the samples sent (both interleaved 16-bit, of the
// same channels): from the first frame of `sent` at `from` on, equal runs
// and the gaps between them.
class SentAndHeard {
 public:
  SentAndHeard(const std::vector<std::int16_t>& sent, const std::vector<std::int16_t>& heard,
               int channels, std::int64_t from);
  // The music was found in the recording.
  bool found() const { return !runs_.empty(); }
  // Stretches where the recording left the sent frames (silence or other
  // frames in their place) before going on with them.
  int gaps() const { return gaps_; }
  // The sent frame that recorded frame r is, if it is one.
  std::optional<double> SentFrame(double r) const;
  // The last sent frame found.
  std::int64_t last_sent() const;

 private:
  struct Run {
    std::int64_t heard, sent, length;
  };
  std::vector<Run> runs_;
  int gaps_ = 0;
};

}  // namespace test_support
