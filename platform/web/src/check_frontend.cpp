// The virtual clock in the page: the same frames and samples as the native
// recorder, as checksum lines, with the event loop handed back now and then
// so that the page stays live.
#include <emscripten.h>

#include <string>

#include "host_calls.h"
#include "platform/frame_checks.h"
#include "platform/web.h"

namespace machine {
namespace {

// Wall-clock milliseconds of running between two hand-overs.
constexpr double kSliceMs = 50;

class WebCheckFrontend final : public VirtualFrontend {
 public:
  explicit WebCheckFrontend(TimeOfDay start)
      : VirtualFrontend(start), samples_(web_takes_samples() != 0) {}

  void Finish() override {
    if (finished_) return;
    finished_ = true;
    if (selector_.AtExit()) Line();
    web_check_line(std::string(kChecksumsDone).c_str());
  }

 protected:
  void OnRefresh(WaitCause, bool frame_end) override {
    if (selector_.AtRefresh(frame_end)) Line();
    if (emscripten_get_now() - slice_start_ > kSliceMs) {
      web_sleep(0);
      slice_start_ = emscripten_get_now();
    }
  }

  void OnAudio(std::span<const std::uint8_t> samples) override {
    if (samples_) web_samples(samples.data(), static_cast<int>(samples.size()));
  }

 private:
  void Line() { web_check_line(ChecksumLine(selector_.frames(), NowNs() / 1'000'000).c_str()); }

  FrameSelector selector_;
  bool samples_;
  bool finished_ = false;
  double slice_start_ = emscripten_get_now();
};

}  // namespace

std::unique_ptr<Frontend> MakeWebCheckFrontend(TimeOfDay start) {
  return std::make_unique<WebCheckFrontend>(start);
}

}  // namespace machine
