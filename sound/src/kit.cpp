// The kit's program-wide state, start-up, shut-down and module loading.
//
// Stages, oldest first: the sound output (the card, started by SoundInit,
// with the host's audio callback as its timer service) and the player
// hooked to it (PlayModule). No expanded memory manager answers on this
// machine, so module data stays in ordinary memory whatever disableEms says.
#include <algorithm>
#include <string>
#include <vector>

#include "cards.h"
#include "output.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "sound/file.h"
#include "sound/module.h"
#include "sound/sound.h"

namespace sound {

struct ModPlayer {};
ModPlayer modPlayer;

SoundConfig soundConfig;

namespace {

constexpr SoundConfig kDefaults = {-1, -1, -1, -1, -1, 44100, 0, 0, -1};
int current_device = -1;

int CardTypeCount(int deviceNumber) {
  if (deviceNumber >= 0) return static_cast<int>(soundDevices[deviceNumber].cardTypeNames.size());
  int most = 0;
  for (const SoundDevice& device : soundDevices)
    most = std::max(most, static_cast<int>(device.cardTypeNames.size()));
  return most;
}

// The configured card does not answer: the line after the DOS text says
// how to go on.
[[noreturn]] void CardNotFound() {
  machine::ErrorAtEnd("the configured sound card does not answer", "run sndconf, or use --nosound");
  SoundError(kSoundDeviceHardwareFailure);
}

// A configured device with no port, IRQ or DMA given looks for its card.
void DetectConfiguredDevice(SoundDevice& device) {
  std::int16_t found = 0;
  if (ErrorCode code = device.Detect(device, found)) SoundError(code);
  if (!found) CardNotFound();
}

}  // namespace

ErrorCode CheckDeviceChoice(int deviceNumber, int cardType) {
  if (deviceNumber < -1 || deviceNumber >= kDeviceCount) return kInvalidFunctionArguments;
  if (cardType < -1 || cardType > CardTypeCount(deviceNumber)) return kInvalidFunctionArguments;
  return kOk;
}

int CurrentDevice() { return current_device; }
void SetCurrentDevice(int deviceNumber) { current_device = deviceNumber; }

void SoundSetDefaults() {
  SoundClose();
  soundConfig = kDefaults;
  soundDevices = detail::StartDeviceList();
  current_device = -1;
}

void DetectDevice() {
  for (int i = 0; i < kDeviceCount; ++i) {
    std::int16_t found = 0;
    if (ErrorCode code = soundDevices[i].Detect(soundDevices[i], found)) SoundError(code);
    if (found) {
      soundConfig.deviceNumber = static_cast<std::int16_t>(i);
      current_device = i;
      return;
    }
  }
}

void SoundInit() {
  SoundConfig& config = soundConfig;
  if (machine::NoSound()) {
    config.deviceNumber = kDeviceNoSound;
    config.cardType = config.port = config.irq = config.dma = -1;
  }
  if (ErrorCode code = CheckDeviceChoice(config.deviceNumber, config.cardType)) SoundError(code);
  if (config.deviceNumber == -1) {
    DetectDevice();
    if (current_device < 0) SoundError(kSoundDeviceHardwareFailure);
  } else {
    current_device = config.deviceNumber;
    if (config.port == -1 && config.irq == -1 && config.dma == -1)
      DetectConfiguredDevice(soundDevices[current_device]);
  }
  if (ErrorCode code = CheckDeviceChoice(current_device, config.cardType)) SoundError(code);

  SoundDevice& device = soundDevices[current_device];
  if (config.port != -1) device.port = config.port;
  if (config.irq != -1) device.irq = config.irq;
  if (config.dma != -1) device.dma = config.dma;
  if (config.cardType != -1) device.cardType = config.cardType;

  detail::CardOutput card{};
  if (ErrorCode code = detail::OpenCard(current_device, device, card)) {
    if (code == kSoundDeviceHardwareFailure) CardNotFound();
    SoundError(code);
  }
  // A quit from the host (window closed, a signal) ends the program without
  // the program's own shut-down: stop the music and close the device then.
  machine::AtExit([] { SoundClose(); });
  detail::StartOutput(detail::ChooseFormat(card, config.mixingRate, config.outputMode),
                      card.silent);
}

void SoundClose() {
  detail::StopPlayer();
  if (detail::OutputStarted()) detail::StopOutput();
}

Module* LoadModule(const std::string& fileName, ModPlayer* player, void* /*callback*/) {
  if (player != &modPlayer) SoundError(kInvalidFunctionArguments);
  std::vector<std::uint8_t> data;
  {
    File file;
    if (ErrorCode code = file.Open(fileName, FileMode::kRead)) SoundError(code);
    if (ErrorCode code = file.ReadToEnd(data, kModuleMaxBytes)) SoundError(code);
    if (ErrorCode code = file.Close()) SoundError(code);
  }
  // The line after the DOS text names the file and why.
  const std::string named = machine::Quoted(machine::FindFile(fileName));
  if (data.size() > kModuleMaxBytes) {
    machine::ErrorAtEnd(named, "too large for a module");
    SoundError(kInvalidModuleFile);
  }
  ModulePtr module;
  if (ErrorCode code = ModuleFromMemory(std::move(data), module)) {
    machine::ErrorAtEnd(named,
                        code == kUnexpectedEndOfFile ? "cut short" : "not a ProTracker module");
    SoundError(code);
  }
  return module.release();
}

ErrorCode FileExists(const std::string& fileName, std::int16_t& found) {
  File file;
  found = file.Open(fileName, FileMode::kRead) == kOk ? 1 : 0;
  return kOk;
}

}  // namespace sound
