// SDL2 audio output; falls back to the "dummy" driver when the host has no
// usable device.
#include "platform/host_audio.h"

#include <SDL.h>

#include <bit>
#include <cstdio>

#include "platform/quiet_stderr.h"

namespace machine {
namespace {

// About one 70 Hz refresh of samples, as a power of two.
Uint16 BufferFrames(int rate) {
  const unsigned target = static_cast<unsigned>(rate > 0 ? rate : 1) / kRefreshHz;
  const unsigned low = std::bit_floor(target > 1 ? target : 1u);
  const unsigned pick = target - low < 2 * low - target ? low : 2 * low;
  return static_cast<Uint16>(pick < 32768 ? pick : 32768);
}

}  // namespace

HostAudio::HostAudio(std::string program_name) : program_name_(std::move(program_name)) {}

HostAudio::~HostAudio() { Close(); }

void HostAudio::Callback(void* self, std::uint8_t* stream, int length) {
  static_cast<HostAudio*>(self)->source_({stream, static_cast<std::size_t>(length)});
}

bool HostAudio::OpenDevice(const AudioFormat& format) {
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = BufferFrames(format.rate);
  want.callback = &HostAudio::Callback;
  want.userdata = this;
  // No allowed changes: SDL converts to whatever the device needs.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  return device_ != 0;
}

void HostAudio::Open(const AudioFormat& format, AudioSource source) {
  Close();
  source_ = std::move(source);
  {
    QuietStderr quiet;
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // A driver that lists no output device will not open one either.
    if (subsystem_ && SDL_GetNumAudioDevices(0) != 0) OpenDevice(format);
  }
  if (!device_) {
    // Play into silence on the dummy driver, which keeps the source pulled
    // in real time. Later opens go there at once.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    static bool warned = false;
    if (subsystem_ && OpenDevice(format)) {
      if (!warned)
        std::fprintf(stderr, "%s: no audio device; playing silently\n", program_name_.c_str());
    } else {
      std::fprintf(stderr, "%s: cannot open the audio output: %s\n", program_name_.c_str(),
                   SDL_GetError());
    }
    warned = true;
  }
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

void HostAudio::Lock() {
  if (device_) SDL_LockAudioDevice(device_);
}

void HostAudio::Unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void HostAudio::Close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  source_ = nullptr;
}

}  // namespace machine
