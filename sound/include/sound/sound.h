// The sound kit: configuration record, device list, start-up and shut-down,
// module loading and background playback, and error reporting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sound {

using ErrorCode = std::uint16_t;

// Error codes, each named after its message.
inline constexpr ErrorCode kOk = 0;
inline constexpr ErrorCode kUndefinedError = 1;
inline constexpr ErrorCode kOutOfConventionalMemory = 2;
inline constexpr ErrorCode kConventionalMemoryHeapCorrupted = 3;
inline constexpr ErrorCode kInvalidConventionalMemoryBlock = 4;
inline constexpr ErrorCode kOutOfEmsMemory = 5;
inline constexpr ErrorCode kEmsMemoryHeapCorrupted = 6;
inline constexpr ErrorCode kInvalidEmsMemoryBlock = 7;
inline constexpr ErrorCode kExpandedMemoryManagerFailure = 8;
inline constexpr ErrorCode kOutOfSoundcardMemory = 9;
inline constexpr ErrorCode kSoundcardMemoryHeapCorrupted = 10;
inline constexpr ErrorCode kInvalidSoundcardMemoryBlock = 11;
inline constexpr ErrorCode kOutOfInstrumentHandles = 12;
inline constexpr ErrorCode kUnableToOpenFile = 13;
inline constexpr ErrorCode kUnableToReadFile = 14;
inline constexpr ErrorCode kInvalidModuleFile = 15;
inline constexpr ErrorCode kInvalidInstrumentInModule = 16;
inline constexpr ErrorCode kInvalidPatternDataInModule = 17;
inline constexpr ErrorCode kInvalidChannelNumber = 18;
inline constexpr ErrorCode kInvalidInstrumentHandle = 19;
inline constexpr ErrorCode kSoundDeviceChannelsNotOpen = 20;
inline constexpr ErrorCode kSoundDeviceHardwareFailure = 21;
inline constexpr ErrorCode kInvalidFunctionArguments = 22;
inline constexpr ErrorCode kFileDoesNotExist = 23;
inline constexpr ErrorCode kInvalidFileHandle = 24;
inline constexpr ErrorCode kAccessDenied = 25;
inline constexpr ErrorCode kFileExists = 26;
inline constexpr ErrorCode kTooManyOpenFiles = 27;
inline constexpr ErrorCode kDiskFull = 28;
inline constexpr ErrorCode kUnexpectedEndOfFile = 29;
inline constexpr ErrorCode kInvalidPath = 30;
inline constexpr ErrorCode kUnableToWriteFile = 31;
inline constexpr ErrorCode kUnableToLockVirtualDmaBuffer = 32;
inline constexpr ErrorCode kUnableToUseVirtualDmaServices = 33;
inline constexpr ErrorCode kInvalidVirtualDmaServiceVersion = 34;
inline constexpr ErrorCode kDpmiFailure = 35;
inline constexpr ErrorCode kInvalidSegmentDescriptor = 36;
inline constexpr ErrorCode kOutOfSystemResources = 37;

// -1 in deviceNumber..dma means the device's own value.
struct SoundConfig {
  std::int16_t deviceNumber;
  std::int16_t cardType;
  std::int16_t port;
  std::int16_t irq;
  std::int16_t dma;
  std::uint16_t mixingRate;
  std::uint16_t outputMode;  // bits: 1 mono, 2 stereo, 4 8-bit, 8 16-bit; 0 = device's choice
  std::uint16_t disableEms;
  std::int16_t amplification;
};

// The program-wide configuration.
extern SoundConfig soundConfig;

inline constexpr std::uint16_t kSetupPort = 1;
inline constexpr std::uint16_t kSetupIrq = 2;
inline constexpr std::uint16_t kSetupDma = 4;
inline constexpr std::uint16_t kSetupMixingRate = 8;
inline constexpr std::uint16_t kSetupOutputMode = 16;

inline constexpr std::uint16_t kModeMono = 1;
inline constexpr std::uint16_t kModeStereo = 2;
inline constexpr std::uint16_t kMode8Bit = 4;
inline constexpr std::uint16_t kMode16Bit = 8;

struct SoundDevice {
  std::vector<std::string> cardTypeNames;
  std::uint16_t setupFlags;
  std::int16_t port;
  std::int16_t irq;
  std::int16_t dma;
  std::int16_t cardType;
  std::uint16_t outputModes;
  std::vector<std::uint16_t> portAddresses;
  // Looks for the card; on success stores what it found in the device's
  // own values. found is 1 or 0; a result other than kOk is an error.
  ErrorCode (*Detect)(SoundDevice& device, std::int16_t& found);
};

inline constexpr int kDeviceCount = 5;
// Positions in the device list.
inline constexpr int kDeviceUltrasound = 0;
inline constexpr int kDeviceProAudioSpectrum = 1;
inline constexpr int kDeviceWindowsSoundSystem = 2;
inline constexpr int kDeviceSoundBlaster = 3;
inline constexpr int kDeviceNoSound = 4;
// The fixed device list; deviceNumber is a position in it.
extern std::array<SoundDevice, kDeviceCount> soundDevices;
// kInvalidFunctionArguments when deviceNumber names no device of the list (-1: detect) or cardType
// lies beyond that device's card names (-1: the device's own, 0: from the
// hardware); with deviceNumber -1, beyond every device's.
ErrorCode CheckDeviceChoice(int deviceNumber, int cardType);
// The kit's current device, or -1.
int CurrentDevice();
void SetCurrentDevice(int deviceNumber);

struct Module;
struct ModPlayer;
extern ModPlayer modPlayer;  // the kit's MOD player

void SoundSetDefaults();
void DetectDevice();
void SoundInit();
Module* LoadModule(const std::string& fileName, ModPlayer* player, void* callback);
void PlayModule(Module* module, int extraChannels);
void StopModule(Module* module);
void FreeModule(Module* module);
// Seconds of the song played since PlayModule, whether heard or not.
double ModulePlayTime(const Module* module);
void SoundClose();
// kOk on every path; found is 1 when the file opens for reading.
ErrorCode FileExists(const std::string& fileName, std::int16_t& found);

// Shuts the kit down, switches to text mode, prints "MIDAS Error: " and the
// message, and ends the program.
// Exit code 1.
[[noreturn]] void SoundError(ErrorCode code);
[[noreturn]] void SoundFatalError(ErrorCode code);
// The message of code; "Undefined error" outside the table.
const char* ErrorMessage(ErrorCode code);
inline constexpr std::size_t kErrorCount = kOutOfSystemResources + 1;

}  // namespace sound
