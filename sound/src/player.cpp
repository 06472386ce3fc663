// Background playback: the audio source renders the hooked module. The
// source reads only `output`, which changes with the source locked out or
// before the stream opens, so nothing it reads is freed under it.
#include "output.h"
#include "sound/module.h"
#include "sound/sound.h"

namespace sound {

namespace {

struct Output {
  machine::AudioFormat format{};
  bool silent = false;
  bool open = false;
  Module* playing = nullptr;
};
Output output;

class AudioLock {
 public:
  AudioLock() { machine::LockAudio(); }
  ~AudioLock() { machine::UnlockAudio(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

void Fill(std::span<std::uint8_t> out) {
  if (output.playing) RenderModule(*output.playing, output.format, out);
  if (!output.playing || output.silent) FillSilence(output.format, out);
}

void Unhook() {
  AudioLock lock;
  output.playing = nullptr;
}

}  // namespace

namespace detail {

void StartOutput(const machine::AudioFormat& format, bool silent) {
  if (output.open) StopOutput();
  output.format = format;
  output.format.silent = silent;
  output.silent = silent;
  machine::OpenAudio(output.format, Fill);
  output.open = true;
}

bool OutputStarted() { return output.open; }

void StopOutput() {
  machine::CloseAudio();
  output.open = false;
}

void StopPlayer() {
  if (output.playing) Unhook();
}

}  // namespace detail

void PlayModule(Module* module, int extraChannels) {
  if (!module || extraChannels < 0 || output.playing) SoundError(kInvalidFunctionArguments);
  if (!output.open) SoundError(kSoundDeviceChannelsNotOpen);
  RewindModule(*module);
  if (soundConfig.amplification != -1) SetModuleAmplification(*module, soundConfig.amplification);
  AudioLock lock;
  output.playing = module;
  // The show keeps the time of the music heard; a silent card plays none.
  if (!output.silent) machine::MusicStartsNow();
}

void StopModule(Module* module) {
  if (!module || output.playing != module) SoundError(kInvalidFunctionArguments);
  Unhook();
}

void FreeModule(Module* module) {
  if (!module) SoundError(kInvalidFunctionArguments);
  if (output.playing == module) Unhook();
  ModuleDeleter()(module);
}

double ModulePlayTime(const Module* module) {
  AudioLock lock;
  return RenderedSeconds(*module);
}

}  // namespace sound
