// The host's audio output through SDL2's audio subsystem alone, usable with
// or without a window. Without a usable device it plays into SDL's "dummy"
// driver, so the source is still pulled in real time, after one warning line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace machine {

class HostAudio {
 public:
  HostAudio() = default;
  ~HostAudio();
  HostAudio(const HostAudio&) = delete;
  HostAudio& operator=(const HostAudio&) = delete;

  // Opens the device in exactly this format (buffers of BufferFrames) and
  // starts calling source from SDL's audio thread, at the host's highest
  // priority for it. Reopens when
  // already open. On failure: a warning line, and nothing plays. On a
  // machine without sound (NoSound()) nothing opens and source is never
  // called.
  void Open(const AudioFormat& format, AudioSource source);
  // While locked, the source is not called.
  void Lock();
  void Unlock();
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // Open on a host output rather than into silence.
  bool OnDevice() const { return device_ != 0 && !dummy_; }
  // The output went away (server stopped, device unplugged); the source is
  // still called, into silence.
  bool Stopped() const;
  // The frames of one request for samples at this rate: about 46 ms, a power
  // of two, so that a loaded machine has time to answer each.
  static int BufferFrames(int rate);
  // While paused the source is not called and the output is silent; kept
  // across Open.
  void Pause(bool paused);

  // The output that later opens take, by the name DeviceNames gives; empty
  // for the host's default. When it cannot be opened the sound plays into
  // silence, after a warning that names it.
  static void UseDevice(std::string name);
  // The names of the host's audio outputs.
  static std::vector<std::string> DeviceNames();

 private:
  static void Callback(void* self, std::uint8_t* stream, int length);
  bool OpenDevice(const AudioFormat& format, const char* name);

  AudioSource source_;
  std::uint32_t device_ = 0;  // SDL_AudioDeviceID
  bool subsystem_ = false;
  bool dummy_ = false;
  bool thread_raised_ = false;  // the audio thread's own, once it runs
  bool paused_ = false;
};

}  // namespace machine
