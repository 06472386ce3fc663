// The cards behind the device list: what each plays, and starting one.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "sound/sound.h"

namespace sound::detail {

// The device list as the kit starts with it.
std::array<SoundDevice, kDeviceCount> StartDeviceList();

struct CardOutput {
  std::uint16_t modes;  // kModeMono | kModeStereo | kMode8Bit | kMode16Bit
  int min_rate;
  int max_rate;
  int max_stereo_rate;
  bool silent;  // renders the song, plays nothing
};

// Starts the card of device deviceNumber at the device's port, finishing its
// card type where the hardware tells it; kSoundDeviceHardwareFailure when
// no card answers there.
ErrorCode OpenCard(int deviceNumber, SoundDevice& device, CardOutput& output);

// The format the card plays for the configured rate and mode: the requested
// mode bits it supports, else its best; the rate clamped to its range.
machine::AudioFormat ChooseFormat(const CardOutput& card, std::uint16_t mixingRate,
                                  std::uint16_t outputMode);

}  // namespace sound::detail
