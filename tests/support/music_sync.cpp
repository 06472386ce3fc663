/*
 * Measures how far the music heard during the show drifts from the picture. The show first runs on
 * a virtual clock, giving the samples sent and the time of each frame end as a reference. It then
 * runs in a real window against a private PulseAudio server whose monitor is recorded, with frame
 * ends noted on the host's steady clock. Matching the recording to the reference samples tells
 * which music was sounding at each frame end, and the difference from the reference time is the
 * offset. When a step fails, the reason is left in why and the measurement stops.
 */
#include "support/music_sync.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include "demo/show.h"
#include "platform/files.h"
#include "platform/frontend.h"
#include "platform/run.h"
#include "platform/window.h"
#include "support/frame_ends.h"
#include "support/probe_frontend.h"
#include "support/pulse_audio.h"

namespace test_support {
namespace {

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Reference {
  machine::AudioFormat format{};
  std::vector<std::int16_t> samples;  // from the audio's open
  std::vector<double> frame_seconds;  // of each frame end, from the audio's open
};

Reference RunOnTheVirtualClock(const demo::Part* only) {
  Reference reference;
  machine::ResetMachine();
  machine::SetHostFolders(machine::DefaultHostFolders());
  auto probe = std::make_unique<ProbeFrontend>();
  // RunProgram takes over the probe, so the callbacks reach it through this plain pointer. They
  // belong to the probe themselves and run only while it exists.
  ProbeFrontend* p = probe.get();
  std::int64_t opened = 0;
  p->on_open_audio = [&](const machine::AudioFormat& format) {
    reference.format = format;
    opened = p->NowNs();
  };
  p->on_audio = [&](std::span<const std::uint8_t> bytes) {
    const std::size_t at = reference.samples.size();
    reference.samples.resize(at + bytes.size() / 2);
    // The rounding matches the resize above: 5 bytes add two samples and copy 4 bytes, so the copy
    // stays inside the vector.
    std::memcpy(reference.samples.data() + at, bytes.data(), bytes.size() / 2 * 2);
  };
  p->on_frame = [&](int) {
    // Counted from the audio's open: opened at 0.5 s, a frame ending at 2.5 s is stored as 2.0,
    // which lines up with sample frame 2.0 * rate.
    reference.frame_seconds.push_back(static_cast<double>(p->NowNs() - opened) / 1e9);
  };
  machine::RunProgram(std::move(probe), [&] { return demo::Bumpshow({"default.mod"}, only); });
  machine::ResetMachine();
  return reference;
}

}  // namespace

double MusicSync::LastOffsetMs() const {
  // Searches from the back because the last frames may have no matching music and hold NaN. With
  // no match at all the result is NaN too.
  for (auto it = offsets_ms.rbegin(); it != offsets_ms.rend(); ++it)
    if (!std::isnan(*it)) return *it;
  return std::numeric_limits<double>::quiet_NaN();
}

MusicSync MeasureMusicSync(const demo::Part* only) {
  MusicSync sync;
  const Reference reference = RunOnTheVirtualClock(only);
  // The reference stored the bytes as 16-bit words, so any other format would make its samples
  // meaningless.
  if (reference.format.bits != 16) {
    sync.why = "the configuration plays no 16-bit sound";
    return sync;
  }
  PulseServer server(reference.format.rate, reference.format.channels);
  if (!server.why().empty()) {
    sync.why = server.why();
    return sync;
  }
  // Starts before the show so that the first note is caught, and is declared after the server so
  // that it is destroyed before it.
  MonitorRecording recording(server);
  // Both variables must be set before the show opens its audio. They are removed after the run so
  // that later tests do not inherit them.
  setenv("PULSE_SERVER", server.address().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  std::vector<std::int64_t> ends;
  machine::ResetMachine();
  machine::SetHostFolders(machine::DefaultHostFolders());
  const int code =
      machine::RunProgram(std::make_unique<FrameEnds>(ends, machine::WindowOptions{}, SteadyNs),
                          [&] { return demo::Bumpshow({"default.mod"}, only); });
  machine::ResetMachine();
  // The last of the music reaches the monitor.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  recording.Stop();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("PULSE_SERVER");
  if (code != 0) {
    sync.why = "the show ended with " + std::to_string(code);
    return sync;
  }
  // Frames are compared by index below, so both runs must have the same number of them.
  if (ends.size() != reference.frame_seconds.size()) {
    sync.why = std::to_string(ends.size()) + " frames in the window, " +
               std::to_string(reference.frame_seconds.size()) + " on the virtual clock";
    return sync;
  }
  const int channels = reference.format.channels;
  const SentAndHeard match(reference.samples, recording.samples(), channels, 0);
  if (!match.found()) {
    sync.why = "the music is not in the recording";
    return sync;
  }
  const double rate = reference.format.rate;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    // At 44100 Hz, sent frame 88200 is 2.0 s into the music; against a reference of 1.98 s the
    // offset is +20 ms, the music being ahead of the picture. A frame end without a match is
    // stored as NaN to keep the indexes aligned.
    const std::optional<double> sent = match.SentFrame(recording.FrameAt(ends[i]));
    sync.offsets_ms.push_back(sent ? (*sent / rate - reference.frame_seconds[i]) * 1000
                                   : std::numeric_limits<double>::quiet_NaN());
  }
  sync.gaps = match.gaps();
  // The music sent on the virtual clock ends with its last refresh, the
  // one heard a little before (the output's queue is dropped when it
  // closes): the last frames may have none to compare with.
  sync.music_to_the_end =
      static_cast<double>(match.last_sent()) > (reference.frame_seconds.back() - 0.05) * rate;
  return sync;
}

}  // namespace test_support
