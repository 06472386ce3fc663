// SDL2 audio output; falls back to the "dummy" driver when the host has no
// usable device.
#include "platform/host_audio.h"

#include <SDL.h>
#if BUMPSHOW_ALSA
#include <alsa/asoundlib.h>
#endif

#include <bit>
#include <string_view>

#include "audio_thread.h"
#include "platform/messages.h"

namespace machine {
namespace {

#if BUMPSHOW_ALSA
void NoAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA tells of a missing card or device in lines of its own on stderr;
// the host's audio says what matters in its own words. Only ALSA's messages
// go: nothing else written to stderr meanwhile is lost.
void QuietAudioLibraries() {
#if BUMPSHOW_ALSA
  snd_lib_error_set_handler(&NoAlsaMessage);
#endif
}

// The output asked for on the command line, or empty.
std::string& ChosenDevice() {
  static std::string name;
  return name;
}

}  // namespace

int HostAudio::BufferFrames(int rate) {
  // A request every 46 ms, as a power of two.
  const unsigned target = static_cast<unsigned>(rate > 0 ? rate : 1) * 46 / 1000;
  const unsigned low = std::bit_floor(target > 1 ? target : 1u);
  const unsigned pick = target - low < 2 * low - target ? low : 2 * low;
  return static_cast<int>(pick < 32768 ? pick : 32768);
}

bool HostAudio::Stopped() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

void HostAudio::UseDevice(std::string name) { ChosenDevice() = std::move(name); }

std::vector<std::string> HostAudio::DeviceNames() {
  std::vector<std::string> names;
  QuietAudioLibraries();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return names;
}

HostAudio::~HostAudio() { Close(); }

void HostAudio::Callback(void* self, std::uint8_t* stream, int length) {
  auto& audio = *static_cast<HostAudio*>(self);
  if (!audio.thread_raised_) {
    RaiseAudioThreadPriority();
    audio.thread_raised_ = true;
  }
  audio.source_({stream, static_cast<std::size_t>(length)});
}

bool HostAudio::OpenDevice(const AudioFormat& format, const char* name) {
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = static_cast<Uint16>(BufferFrames(format.rate));
  want.callback = &HostAudio::Callback;
  want.userdata = this;
  thread_raised_ = false;  // a new audio thread
  // No allowed changes: SDL converts to whatever the device needs.
  device_ = SDL_OpenAudioDevice(name, 0, &want, nullptr, 0);
  return device_ != 0;
}

void HostAudio::Open(const AudioFormat& format, AudioSource source) {
  Close();
  // A machine without a sound card needs no host output, and its music
  // need not be rendered at all; a card that plays nothing needs none either.
  if (NoSound() || format.silent) return;
  source_ = std::move(source);
  static bool warned = false;
  QuietAudioLibraries();
  // The audio thread asks for real-time scheduling where the host grants it.
  SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
  subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // A driver that lists no output device will not open one either.
  if (subsystem_ && SDL_GetNumAudioDevices(0) != 0)
    OpenDevice(format, ChosenDevice().empty() ? nullptr : ChosenDevice().c_str());
  if (!device_) {
    // Play into silence on the dummy driver, which keeps the source pulled
    // in real time. Later opens go there at once.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem_ && OpenDevice(format, nullptr)) {
      if (!warned && ChosenDevice().empty()) {
        Warn("no audio device; playing silently");
      } else if (!warned) {
        Warn("cannot open the audio output \"" + ChosenDevice() + "\"; playing silently");
      }
    } else {
      Error("cannot open the audio output", SDL_GetError());
    }
    warned = true;
  }
  const char* driver = device_ ? SDL_GetCurrentAudioDriver() : nullptr;
  dummy_ = !driver || std::string_view(driver) == "dummy";
  if (device_) SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
}

void HostAudio::Pause(bool paused) {
  paused_ = paused;
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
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
