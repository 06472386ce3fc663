// The device list and the machine's cards: a Sound Blaster 16 at the BLASTER
// setting, a Gravis UltraSound when ULTRASND is set, no Pro Audio Spectrum
// driver resident, no Windows Sound System, and No Sound.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "cards.h"

namespace sound {

namespace {

constexpr std::uint16_t kAllModes = kModeMono | kModeStereo | kMode8Bit | kMode16Bit;
constexpr std::uint16_t kAllQuestions =
    kSetupPort | kSetupIrq | kSetupDma | kSetupMixingRate | kSetupOutputMode;

// What the machine's Sound Blaster answers to "get version": DSP 4.05.
constexpr int kDspVersion = 0x405;

// The Sound Blaster's card types, in the order of its card names; 0 asks
// the hardware.
constexpr std::int16_t kCardFromHardware = 0;
constexpr std::int16_t kBlaster1 = 1;
constexpr std::int16_t kBlaster15 = 2;
constexpr std::int16_t kBlaster2 = 3;
constexpr std::int16_t kBlasterPro = 4;
constexpr std::int16_t kBlaster16 = 5;

struct Blaster {
  int port, irq, dma;
};

std::optional<int> Number(std::string_view text, int base, int limit) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > limit)
    return std::nullopt;
  return value;
}

// "A220 I5 D1 H5 T6": A, I and one of D or H required; H replaces D.
std::optional<Blaster> BlasterSetting() {
  const auto env = machine::GetEnvironment("BLASTER");
  if (!env) return std::nullopt;
  std::optional<int> port, irq, dma, high_dma;
  std::string_view rest = *env;
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    const std::string_view value = token.substr(1);
    switch (std::toupper(static_cast<unsigned char>(token[0]))) {
      case 'A':
        port = Number(value, 16, 0xFFFF);
        break;
      case 'I':
        irq = Number(value, 10, 15);
        break;
      case 'D':
        dma = Number(value, 10, 7);
        break;
      case 'H':
        high_dma = Number(value, 10, 7);
        break;
      default:
        break;
    }
  }
  if (high_dma) dma = high_dma;
  if (!port || !irq || !dma) return std::nullopt;
  return Blaster{*port, *irq, *dma};
}

// The UltraSound's port: the first three characters of ULTRASND, hexadecimal.
std::optional<int> UltrasoundPort() {
  const auto env = machine::GetEnvironment("ULTRASND");
  if (!env || env->size() < 3) return std::nullopt;
  return Number(std::string_view(*env).substr(0, 3), 16, 0xFFF);
}

// The Sound Blaster's reset answers only where the card sits.
bool BlasterResetAnswers(int port) {
  const auto card = BlasterSetting();
  return card && card->port == port;
}

std::int16_t BlasterCardType(int version) {
  if (version < 0x200) return kBlaster1;
  if (version == 0x200) return kBlaster15;
  if (version < 0x300) return kBlaster2;
  if (version < 0x400) return kBlasterPro;
  return kBlaster16;
}

std::uint16_t BlasterModes(int cardType) {
  if (cardType <= kBlaster2) return kModeMono | kMode8Bit;
  if (cardType == kBlasterPro) return kModeMono | kModeStereo | kMode8Bit;
  return kAllModes;
}

ErrorCode DetectUltrasound(SoundDevice& device, std::int16_t& found) {
  const auto port = UltrasoundPort();
  found = port ? 1 : 0;
  if (port) device.port = static_cast<std::int16_t>(*port);
  return kOk;
}

ErrorCode DetectNothing(SoundDevice&, std::int16_t& found) {
  found = 0;
  return kOk;
}

ErrorCode DetectBlaster(SoundDevice& device, std::int16_t& found) {
  found = 0;
  const auto setting = BlasterSetting();
  if (!setting) return kOk;
  if (!BlasterResetAnswers(setting->port)) return kSoundDeviceHardwareFailure;
  device.port = static_cast<std::int16_t>(setting->port);
  device.irq = static_cast<std::int16_t>(setting->irq);
  device.dma = static_cast<std::int16_t>(setting->dma);
  if (device.cardType == kCardFromHardware) {
    device.cardType = BlasterCardType(kDspVersion);
    device.outputModes = BlasterModes(device.cardType);
  }
  found = 1;
  return kOk;
}

ErrorCode DetectNoSound(SoundDevice&, std::int16_t& found) {
  found = 1;
  return kOk;
}

}  // namespace

namespace detail {

std::array<SoundDevice, kDeviceCount> StartDeviceList() {
  return {{
      {{"Gravis UltraSound (GF1 hardware mixing)"},
       kSetupPort | kSetupOutputMode,
       0x220,
       0,
       0,
       1,
       kModeMono | kModeStereo | kMode16Bit,
       {0x210, 0x220, 0x230, 0x240, 0x250, 0x260},
       DetectUltrasound},
      {{"Pro Audio Spectrum", "Pro Audio Spectrum plus", "Pro Audio Spectrum 16"},
       kAllQuestions,
       0x388,
       15,
       5,
       0,
       kAllModes,
       {0x388, 0x384, 0x38C, 0x288},
       DetectNothing},
      {{"Windows Sound System (Crystal/Analog CODEC)"},
       kAllQuestions,
       0x530,
       9,
       3,
       1,
       kAllModes,
       {0x530, 0x604, 0xE80, 0xF40},
       DetectNothing},
      {{"Sound Blaster 1.0 or clone (DSP v1.xx)", "Sound Blaster 1.5 (DSP v2.00)",
        "Sound Blaster 2.0 (DSP v2.01)", "Sound Blaster Pro (DSP v3.xx)",
        "Sound Blaster 16 (DSP v4.00+)"},
       kAllQuestions,
       0x220,
       5,
       1,
       0,
       kAllModes,
       {0x210, 0x220, 0x230, 0x240, 0x250, 0x260},
       DetectBlaster},
      {{"No Sound"}, 0, 0, 0, 0, 1, 0, {}, DetectNoSound},
  }};
}

}  // namespace detail

std::array<SoundDevice, kDeviceCount> soundDevices = detail::StartDeviceList();

namespace detail {

// Rates: the Sound Blasters' time-constant range (the 1.xx/2.00 DSPs stop at
// 22222 Hz, high-speed DSPs at 45454 Hz, the Pro's stereo at half of it;
// the SB16 from 5000 Hz); the UltraSound's from 14 active voices (44100 Hz)
// down to 32 (19293 Hz). No Sound renders at 8000 Hz into silence.
ErrorCode OpenCard(int deviceNumber, SoundDevice& device, CardOutput& output) {
  switch (deviceNumber) {
    case kDeviceUltrasound:
      if (UltrasoundPort() != device.port) return kSoundDeviceHardwareFailure;
      output = {kModeMono | kModeStereo | kMode16Bit, 19293, 44100, 44100, false};
      return kOk;
    case kDeviceSoundBlaster: {
      if (!BlasterResetAnswers(device.port)) return kSoundDeviceHardwareFailure;
      if (device.cardType == kCardFromHardware) device.cardType = BlasterCardType(kDspVersion);
      const int type = device.cardType;
      const std::uint16_t modes = BlasterModes(type);
      if (type <= kBlaster15)
        output = {modes, 4000, 22222, 22222, false};
      else if (type == kBlaster2)
        output = {modes, 4000, 45454, 45454, false};
      else if (type == kBlasterPro)
        output = {modes, 4000, 45454, 22727, false};
      else
        output = {modes, 5000, 45454, 45454, false};
      return kOk;
    }
    case kDeviceNoSound:
      output = {kModeMono | kMode8Bit, 8000, 8000, 8000, true};
      return kOk;
    default:
      return kSoundDeviceHardwareFailure;  // no Pro Audio Spectrum or Windows Sound System answers
  }
}

machine::AudioFormat ChooseFormat(const CardOutput& card, std::uint16_t mixingRate,
                                  std::uint16_t outputMode) {
  auto pick = [&](std::uint16_t preferred, std::uint16_t other) {
    if ((outputMode & preferred) && (card.modes & preferred)) return preferred;
    if ((outputMode & other) && (card.modes & other)) return other;
    return (card.modes & preferred) ? preferred : other;
  };
  machine::AudioFormat format;
  format.channels = pick(kModeStereo, kModeMono) == kModeStereo ? 2 : 1;
  format.bits = pick(kMode16Bit, kMode8Bit) == kMode16Bit ? 16 : 8;
  const int max_rate = format.channels == 2 ? card.max_stereo_rate : card.max_rate;
  format.rate = std::clamp<int>(mixingRate, card.min_rate, max_rate);
  return format;
}

}  // namespace detail

}  // namespace sound
