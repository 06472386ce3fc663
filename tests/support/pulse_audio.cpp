/*
 * Runs a private PulseAudio server and a parec recorder as child processes, then matches what was
 * recorded to the samples that were sent. A MonitorRecording takes its address, rate and channels
 * from a PulseServer, so the server has to be up first. Its reader thread stores samples and
 * arrival times under one mutex, and FrameAt turns a host time into a recorded frame, which
 * SentAndHeard maps to a sent one. A missing tool, a failed fork or a server that does not answer
 * is told through why_, not thrown.
 */
#include "support/pulse_audio.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace test_support {
namespace {

// Asks the shell by exit status; the name goes into the command unquoted, so it must be a plain
// word.
bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0;
}

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A pid of -1 means no child, so a second call does nothing. The check also matters after a failed
// fork: kill with -1 would signal every process the user may signal. The wait reaps the child
// before its number is forgotten.
void StopChild(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

PulseServer::PulseServer(int rate, int channels) : rate_(rate), channels_(channels) {
  for (const char* tool : {"pulseaudio", "pactl", "parec"}) {
    if (!Installed(tool)) {
      why_ = std::string(tool) + " is not installed";
      return;
    }
  }
  const std::string root = folder_.path().string();
  const std::string run = root + "/run";
  std::filesystem::create_directory(run);
  // A runtime folder is to be its user's alone, so the mode is set to 0700 whatever the umask
  // left.
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  socket_ = run + "/native";
  const std::string sink =
      "module-null-sink sink_name=out format=s16le rate=" + std::to_string(rate) +
      " channels=" + std::to_string(channels);
  const std::string native = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
  pid_ = fork();
  if (pid_ == 0) {
    // Set in the child only, so the test process keeps its own environment.
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (run + "/pulse").c_str(), 1);
    setenv("PULSE_STATE_PATH", (root + "/state").c_str(), 1);
    if (!std::freopen((root + "/log").c_str(), "w", stderr) ||
        !std::freopen("/dev/null", "w", stdout))
      _exit(126);
    // With -n the default script is not loaded, which leaves just the two -L modules. Staying in
    // the foreground keeps pid_ the server's own, so StopChild reaches it.
    execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
           "--use-pid-file=no", "--log-level=error", "-L", native.c_str(), "-L", sink.c_str(),
           static_cast<char*>(nullptr));
    // _exit, as exit would flush stdio buffers and run exit handlers copied from the test process.
    _exit(127);
  }
  if (pid_ < 0) {
    why_ = "cannot start pulseaudio";
    return;
  }
  const std::string ask = "pactl --server=" + address() + " info >/dev/null 2>&1";
  for (int i = 0; i < 250; ++i) {
    // The socket's file can exist before the server answers, so pactl has to get a reply too. The
    // sleeps add up to 5 s (250 times 20 ms).
    if (std::filesystem::exists(socket_) && std::system(ask.c_str()) == 0) return;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // This waitpid has already reaped the server; its number may be reused, so StopChild must
      // not signal it.
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  why_ = "the PulseAudio server did not start";
}

PulseServer::~PulseServer() { StopChild(pid_); }

MonitorRecording::MonitorRecording(const PulseServer& server)
    : channels_(server.channels()), rate_(server.rate()) {
  int fds[2];
  if (pipe(fds) != 0) {
    why_ = "no pipe";
    return;
  }
  const std::string address = "--server=" + server.address();
  const std::string rate = "--rate=" + std::to_string(rate_);
  const std::string channels = "--channels=" + std::to_string(channels_);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    if (dup2(fds[1], 1) < 0 || !std::freopen("/dev/null", "w", stderr)) _exit(126);
    execlp("parec", "parec", address.c_str(), "--device=out.monitor", "--raw", "--format=s16le",
           rate.c_str(), channels.c_str(), "--latency-msec=5", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The reader sees the end of the pipe only when every write end is closed. With this copy open,
  // the join in Stop would never return.
  close(fds[1]);
  pipe_ = fds[0];
  if (pid_ < 0) {
    why_ = "cannot start parec";
    return;
  }
  reader_ = std::thread([this] { Read(); });
}

MonitorRecording::~MonitorRecording() { Stop(); }

void MonitorRecording::Read() {
  std::vector<std::int16_t> buffer(4096);
  // A read of 101 bytes gives 50 samples; the odd byte goes to the front of the next read, so
  // later samples stay aligned.
  std::size_t partial = 0;  // bytes of a sample split between reads
  std::uint8_t carry[2];
  for (;;) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.data());
    std::copy(carry, carry + partial, bytes);
    const ssize_t n = read(pipe_, bytes + partial, buffer.size() * 2 - partial);
    if (n <= 0) return;
    // Taken before the lock, so that waiting for FrameAt does not make the read look later.
    const std::int64_t at = SteadyNs();
    const std::size_t total = partial + static_cast<std::size_t>(n);
    partial = total % 2;
    if (partial) carry[0] = bytes[total - 1];
    std::lock_guard lock(mutex_);
    samples_.insert(samples_.end(), buffer.begin(),
                    buffer.begin() + static_cast<std::ptrdiff_t>(total / 2));
    arrivals_.push_back({static_cast<std::int64_t>(samples_.size()) / channels_, at});
  }
}

// The order matters: the child's end closes the pipe, which ends Read, and only then is the
// descriptor closed. samples() takes no lock, so use it after this has returned. Further calls do
// nothing.
void MonitorRecording::Stop() {
  StopChild(pid_);
  if (reader_.joinable()) reader_.join();
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
}

// Carries each read within half a second of t over to t at the nominal rate and keeps the highest
// result. At 48000 Hz, 9600 frames counted 10 ms after t give 9600 - 480 = 9120. With no read that
// near, the result is -1.
double MonitorRecording::FrameAt(std::int64_t t) const {
  std::lock_guard lock(mutex_);
  constexpr std::int64_t kAround = 500'000'000;
  auto it = std::lower_bound(arrivals_.begin(), arrivals_.end(), t - kAround,
                             [](const Arrival& a, std::int64_t v) { return a.at < v; });
  double frame = -1;
  for (; it != arrivals_.end() && it->at <= t + kAround; ++it)
    frame = std::max(
        frame, static_cast<double>(it->frames) - static_cast<double>(it->at - t) * rate_ / 1e9);
  return frame;
}

SentAndHeard::SentAndHeard(const std::vector<std::int16_t>& sent,
                           const std::vector<std::int16_t>& heard, int channels,
                           std::int64_t from) {
  const auto c = static_cast<std::int64_t>(channels);
  const std::int64_t sent_frames = static_cast<std::int64_t>(sent.size()) / c;
  const std::int64_t heard_frames = static_cast<std::int64_t>(heard.size()) / c;
  auto same = [&](std::int64_t h, std::int64_t s, std::int64_t n) {
    // Too few frames left counts as different, so nothing is compared past either end.
    if (h + n > heard_frames || s + n > sent_frames) return false;
    return std::equal(heard.begin() + h * c, heard.begin() + (h + n) * c, sent.begin() + s * c);
  };
  // The first sound recorded, and where it is in the sent frames.
  auto silent = [&](const std::vector<std::int16_t>& v, std::int64_t frame) {
    return std::all_of(v.begin() + frame * c, v.begin() + (frame + 1) * c,
                       [](std::int16_t x) { return x == 0; });
  };
  std::int64_t h = 0;
  while (h < heard_frames && silent(heard, h)) ++h;
  constexpr std::int64_t kPattern = 256;
  std::int64_t s = from;
  while (s < sent_frames && !same(h, s, kPattern)) ++s;
  // Also the way out for a silent recording: h is then at its end, nothing matches, and runs_
  // stays empty.
  if (s >= sent_frames) return;
  // Equal runs. After each, the sent frames go on at the same place (a few
  // frames rendered a little differently), later (a gap in their place) or
  // earlier (frames the recorder lost).
  constexpr std::int64_t kResync = 64;
  // How far the recording is searched for a place to go on, in frames: 3 s at 48000 Hz.
  const std::int64_t furthest = 3 * 48000;
  while (true) {
    const std::int64_t start_h = h, start_s = s;
    while (h < heard_frames && s < sent_frames && same(h, s, 1)) ++h, ++s;
    // Joins a stretch that follows in both. After 1000 equal frames and 3 different ones the run
    // is 1003 long, and the next equal frames extend it.
    if (!runs_.empty() && runs_.back().heard + runs_.back().length == start_h &&
        runs_.back().sent + runs_.back().length == start_s) {
      runs_.back().length += h - start_h;
    } else {
      runs_.push_back({start_h, start_s, h - start_h});
    }
    if (h >= heard_frames || s >= sent_frames) return;
    bool found = false;
    // The smallest shift wins and, for the same shift, a difference in place comes before a gap,
    // and a gap before a loss.
    for (std::int64_t m = 1; m < furthest && h + m < heard_frames && !found; ++m) {
      if (same(h + m, s + m, kResync)) {
        // Counted as heard in place.
        runs_.back().length += m;
        h += m;
        s += m;
        found = true;
      } else if (same(h + m, s, kResync)) {
        // Only the recording moves on, so the next run starts later in it and SentFrame has no
        // answer for the frames between.
        ++gaps_;
        h += m;
        found = true;
      } else if (same(h, s + m, kResync)) {
        // Frames the recorder lost, not the output.
        s += m;
        found = true;
      }
    }
    if (!found) return;
  }
}

// A run heard at 1000, sent at 5000 and 200 long turns 1050.5 into 5050.5; 1200 is already outside
// it. FrameAt's -1 lies in no run.
std::optional<double> SentAndHeard::SentFrame(double r) const {
  for (const Run& run : runs_)
    if (r >= static_cast<double>(run.heard) && r < static_cast<double>(run.heard + run.length))
      return static_cast<double>(run.sent) + (r - static_cast<double>(run.heard));
  return std::nullopt;
}

// The place just after the last run: sent at 5000 with length 200 gives 5200. It is -1 when no
// music was found.
std::int64_t SentAndHeard::last_sent() const {
  return runs_.empty() ? -1 : runs_.back().sent + runs_.back().length;
}

}  // namespace test_support
