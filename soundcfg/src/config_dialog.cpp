// The configuration dialog's questions, built from the sound kit's device list.
#include "soundcfg/config_dialog.h"

#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "sound/sound.h"
#include "soundcfg/text_window.h"

namespace soundcfg {
namespace {

using sound::soundConfig;

// Asks for the sound settings one list at a time and writes each answer straight into the shared
// soundConfig. SelectCard runs first, because the later steps look up the chosen device and take
// their entries or starting positions from it. The device's setup flags then decide which of the
// remaining questions are put. Cancelling a list clears the dialog's flag, which skips the steps
// after it and becomes the result; answers already stored are not undone.
constexpr std::array<int, 10> kIrqs = {2, 3, 4, 5, 7, 9, 10, 11, 12, 15};
constexpr std::array<int, 6> kDmas = {0, 1, 3, 5, 6, 7};
constexpr std::array<int, 7> kRates = {8000, 11025, 16000, 22050, 32000, 38000, 44100};
// Index into kRates, here 44100; it must move with the list.
constexpr int kDefaultRateEntry = 6;

struct OutputModeEntry {
  const char* name;
  std::uint16_t mode;
};
constexpr std::array<OutputModeEntry, 4> kOutputModes = {{
    {"8-bit mono", sound::kMode8Bit | sound::kModeMono},
    {"8-bit stereo", sound::kMode8Bit | sound::kModeStereo},
    {"16-bit mono", sound::kMode16Bit | sound::kModeMono},
    {"16-bit stereo", sound::kMode16Bit | sound::kModeStereo},
}};

constexpr unsigned kMaxEntryValue = 65535;

// State handed from step to step. The flag stays 1 while the dialog may go on. Device() indexes
// the list unchecked, so soundConfig.deviceNumber must name a device before it is called.
struct Dialog {
  int flag = 1;
  int detectedDevice = -1;

  sound::SoundDevice& Device() const { return sound::soundDevices[soundConfig.deviceNumber]; }
};

template <typename Values>
std::vector<std::string> NumberEntries(const Values& values, const char* suffix) {
  std::vector<std::string> entries;
  for (int value : values) entries.push_back(std::to_string(value) + suffix);
  return entries;
}

// A value not in the list yields 0, so a device whose IRQ is -1 starts on the first entry, IRQ 2.
template <typename Values>
int IndexOf(const Values& values, int value) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == value) return static_cast<int>(i);
  return 0;
}

// Flattens the card names of all devices into one list. The three vectors run in parallel, so the
// chosen row leads back to its device and card type. Card types count from 1: the first name of a
// device is type 1.
void SelectCard(Dialog& dialog) {
  std::vector<std::string> names;
  std::vector<int> devices;
  std::vector<int> types;
  for (int d = 0; d < sound::kDeviceCount; ++d) {
    const auto& cardNames = sound::soundDevices[d].cardTypeNames;
    for (std::size_t t = 0; t < cardNames.size(); ++t) {
      names.push_back(cardNames[t]);
      devices.push_back(d);
      types.push_back(static_cast<int>(t) + 1);
    }
  }

  sound::DetectDevice();
  // Detection leaves deviceNumber as it was when it finds nothing, so this may be -1 or an earlier
  // setting. The range test below guards Device() against that.
  dialog.detectedDevice = soundConfig.deviceNumber;
  int initial = 0;
  if (soundConfig.deviceNumber >= 0 && soundConfig.deviceNumber < sound::kDeviceCount) {
    const int cardType = dialog.Device().cardType;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (devices[i] == soundConfig.deviceNumber && types[i] == cardType) {
        initial = static_cast<int>(i);
        break;
      }
    }
  }

  const int choice = ListMenu("Select Sound Card", names, initial);
  if (choice < 0) {
    dialog.flag = 0;
    return;
  }
  soundConfig.deviceNumber = static_cast<std::int16_t>(devices[choice]);
  soundConfig.cardType = static_cast<std::int16_t>(types[choice]);
  // Detection may have made another device current, so the user's choice must replace it here too.
  sound::SetCurrentDevice(devices[choice]);
  dialog.flag = 1;
}

void SelectPort(Dialog& dialog) {
  sound::SoundDevice& device = dialog.Device();
  // SelectCard has already run detection for the device it found. Any other choice is probed now,
  // before the list takes its starting entry from device.port. Whether a card was found is not
  // looked at; only an error code ends the program.
  if (soundConfig.deviceNumber != dialog.detectedDevice) {
    std::int16_t found = 0;
    if (const sound::ErrorCode code = device.Detect(device, found)) sound::SoundError(code);
  }

  std::vector<std::string> entries;
  for (std::uint16_t port : device.portAddresses) {
    char text[8];
    // Keeps the low 12 bits as three digits: 220h is shown as "220h" and 60h as "060h". With the
    // NUL that takes 5 of the 8 bytes.
    std::snprintf(text, sizeof text, "%03Xh", static_cast<unsigned>(port & 0xFFF));
    entries.push_back(text);
  }
  entries.push_back("Other");
  int initial = 0;
  for (std::size_t i = 0; i < device.portAddresses.size(); ++i) {
    // Compared as unsigned 16-bit values, so a port stored as a negative number still matches its
    // address.
    if (device.portAddresses[i] == static_cast<std::uint16_t>(device.port)) {
      initial = static_cast<int>(i);
      break;
    }
  }

  const int choice = ListMenu("Select Sound Card I/O Port Address", entries, initial);
  if (choice < 0) {
    dialog.flag = 0;
    return;
  }
  // "Other" comes after the addresses, so its index equals their count and falls through to the
  // entry box.
  if (static_cast<std::size_t>(choice) < device.portAddresses.size()) {
    soundConfig.port = static_cast<std::int16_t>(device.portAddresses[choice]);
    dialog.flag = 1;
    return;
  }
  std::string text;
  // Text that does not parse brings the box up again. Esc here only ends the loop: the port keeps
  // its value, the flag stays 1 and the dialog goes on. Three digits limit the entry to FFFh.
  while (InputBox("Enter Sound Card I/O Port Address (in HEXADECIMAL)", 3, text)) {
    if (const auto value = ParseHexadecimal(text)) {
      soundConfig.port = static_cast<std::int16_t>(*value);
      dialog.flag = 1;
      return;
    }
  }
}

// One number from a fixed list, pre-selected on the device's own value.
template <std::size_t N>
void SelectNumber(Dialog& dialog, const char* title, const std::array<int, N>& numbers, int current,
                  std::int16_t& field) {
  // Nothing is appended to the numbers, so the chosen index applies directly to the array.
  const int choice = ListMenu(title, NumberEntries(numbers, ""), IndexOf(numbers, current));
  if (choice < 0) {
    dialog.flag = 0;
    return;
  }
  field = static_cast<std::int16_t>(numbers[choice]);
  dialog.flag = 1;
}

void SelectIrq(Dialog& dialog) {
  SelectNumber(dialog, "Select Sound Card IRQ Number", kIrqs, dialog.Device().irq, soundConfig.irq);
}

void SelectDma(Dialog& dialog) {
  SelectNumber(dialog, "Select Sound Card DMA Channel Number", kDmas, dialog.Device().dma,
               soundConfig.dma);
}

void SelectMixingRate(Dialog& dialog) {
  std::vector<std::string> entries = NumberEntries(kRates, "Hz");
  entries.push_back("Other");
  // The start is fixed on 44100Hz; unlike the port, IRQ and DMA lists, it does not follow a
  // current value.
  const int choice = ListMenu("Select mixing rate", entries, kDefaultRateEntry);
  if (choice < 0) {
    dialog.flag = 0;
    return;
  }
  if (static_cast<std::size_t>(choice) < kRates.size()) {
    soundConfig.mixingRate = static_cast<std::uint16_t>(kRates[choice]);
    dialog.flag = 1;
    return;
  }
  std::string text;
  // Five digits can exceed the 16-bit field: 70000 is refused by ParseDecimal and asked again. As
  // with the port, Esc keeps the old rate and lets the dialog continue.
  while (InputBox("Enter Mixing Rate (in DECIMAL)", 5, text)) {
    if (const auto value = ParseDecimal(text)) {
      soundConfig.mixingRate = static_cast<std::uint16_t>(*value);
      dialog.flag = 1;
      return;
    }
  }
}

void SelectOutputMode(Dialog& dialog) {
  const std::uint16_t supported = dialog.Device().outputModes;
  std::vector<std::string> names;
  std::vector<std::uint16_t> modes;
  int initial = 0;
  for (const auto& entry : kOutputModes) {
    // Both the sample size and the channel layout must be supported, not just one of them.
    if ((entry.mode & supported) != entry.mode) continue;
    // Taken before the push, so it is the index this entry is about to get. The last mono mode
    // wins: with all four offered, it goes from 0 to 2, "16-bit mono".
    if (entry.mode & sound::kModeMono) initial = static_cast<int>(modes.size());
    names.push_back(entry.name);
    modes.push_back(entry.mode);
  }
  if (modes.empty()) return;  // a device that offers no mode keeps its own

  const int choice = ListMenu("Select output mode", names, initial);
  if (choice < 0) {
    dialog.flag = 0;
    return;
  }
  soundConfig.outputMode = modes[choice];
  dialog.flag = 1;
}

// Builds the value from the left: "22F" in base 16 goes 2, 34, 559. Empty text never enters the
// loop and gives 0.
std::optional<unsigned> ParseDigits(std::string_view text, unsigned base) {
  unsigned value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Tested after each digit, so value is at most 65535 before the next multiplication and
    // unsigned cannot overflow, however long the text.
    if (value > kMaxEntryValue) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<unsigned> ParseHexadecimal(std::string_view text) { return ParseDigits(text, 16); }
std::optional<unsigned> ParseDecimal(std::string_view text) { return ParseDigits(text, 10); }

int RunConfigDialog() {
  Dialog dialog;
  try {
    DrawConfigScreen();
    SelectCard(dialog);
    using Step = void (*)(Dialog&);
    // The order here is the order of the questions. SelectPort must come before the IRQ and DMA
    // steps, since it probes a device that was not the detected one.
    constexpr std::pair<std::uint16_t, Step> kSteps[] = {
        {sound::kSetupPort, SelectPort},
        {sound::kSetupIrq, SelectIrq},
        {sound::kSetupDma, SelectDma},
        {sound::kSetupMixingRate, SelectMixingRate},
        {sound::kSetupOutputMode, SelectOutputMode},
    };
    // The flag is tested before Device(), which matters after a cancelled card list, when
    // deviceNumber may still be -1.
    for (const auto& [bit, step] : kSteps)
      if (dialog.flag == 1 && (dialog.Device().setupFlags & bit)) step(dialog);
  } catch (const std::bad_alloc&) {
    sound::SoundError(sound::kOutOfConventionalMemory);  // no memory for the step lists
  }
  return dialog.flag;
}

}  // namespace soundcfg
