// The error table and the two reporters.
#include <array>
#include <string>

#include "platform/machine.h"
#include "sound/sound.h"

namespace sound {

namespace {

// Turns error codes into text and ends the program with that text. A code is used directly as an
// index into one constant table, and a compile-time check keeps the table's order in step with the
// codes. Both reporters pass through Report, which looks up the text and exits, so neither returns
// to its caller. They differ in one step: SoundError closes the sound output first, while
// SoundFatalError reports without trying that.
struct Message {
  ErrorCode code;
  const char* text;
};

constexpr std::array<Message, kErrorCount> kMessages = {{
    {kOk, "OK"},
    {kUndefinedError, "Undefined error"},
    {kOutOfConventionalMemory, "Out of conventional memory"},
    {kConventionalMemoryHeapCorrupted, "Conventional memory heap corrupted"},
    {kInvalidConventionalMemoryBlock, "Invalid conventional memory block"},
    {kOutOfEmsMemory, "Out of EMS memory"},
    {kEmsMemoryHeapCorrupted, "EMS memory heap corrupted"},
    {kInvalidEmsMemoryBlock, "Invalid EMS memory block"},
    {kExpandedMemoryManagerFailure, "Expanded Memory Manager failure"},
    {kOutOfSoundcardMemory, "Out of soundcard memory"},
    {kSoundcardMemoryHeapCorrupted, "Soundcard memory heap corrupted"},
    {kInvalidSoundcardMemoryBlock, "Invalid soundcard memory block"},
    {kOutOfInstrumentHandles, "Out of instrument handles"},
    {kUnableToOpenFile, "Unable to open file"},
    {kUnableToReadFile, "Unable to read file"},
    {kInvalidModuleFile, "Invalid module file"},
    {kInvalidInstrumentInModule, "Invalid instrument in module"},
    {kInvalidPatternDataInModule, "Invalid pattern data in module"},
    {kInvalidChannelNumber, "Invalid channel number"},
    {kInvalidInstrumentHandle, "Invalid instrument handle"},
    {kSoundDeviceChannelsNotOpen, "Sound Device channels not open"},
    {kSoundDeviceHardwareFailure, "Sound Device hardware failure"},
    {kInvalidFunctionArguments, "Invalid function arguments"},
    {kFileDoesNotExist, "File does not exist"},
    {kInvalidFileHandle, "Invalid file handle"},
    {kAccessDenied, "Access denied"},
    {kFileExists, "File exists"},
    {kTooManyOpenFiles, "Too many open files"},
    {kDiskFull, "Disk full"},
    {kUnexpectedEndOfFile, "Unexpected end of file"},
    {kInvalidPath, "Invalid path"},
    {kUnableToWriteFile, "Unable to write file"},
    {kUnableToLockVirtualDmaBuffer, "Unable to lock Virtual DMA buffer"},
    {kUnableToUseVirtualDmaServices, "Unable to use Virtual DMA Services"},
    {kInvalidVirtualDmaServiceVersion, "Invalid Virtual DMA Service version"},
    {kDpmiFailure, "DPMI failure"},
    {kInvalidSegmentDescriptor, "Invalid segment descriptor"},
    {kOutOfSystemResources, "Out of system resources"},
}};

// Compares each row's own code with its position. A forgotten row is caught too: the array is then
// filled up at its end with a zero code, which matches no index but 0.
constexpr bool InCodeOrder() {
  for (std::size_t i = 0; i < kMessages.size(); ++i)
    if (kMessages[i].code != i) return false;
  return true;
}
static_assert(InCodeOrder(), "each message sits at its code");

[[noreturn]] void Report(const char* prefix, ErrorCode code) {
  // Text mode comes first so that the line is written to a text screen, whatever mode the program
  // was in.
  machine::SetVideoMode(machine::kModeText);
  machine::ConsoleWriteLine(std::string(prefix) + ErrorMessage(code));
  machine::Exit(1);
}

}  // namespace

// Codes at or past the table's size get the text of kUndefinedError, so the index stays inside the
// array.
const char* ErrorMessage(ErrorCode code) {
  return kMessages[code < kMessages.size() ? code : kUndefinedError].text;
}

void SoundError(ErrorCode code) {
  // The output must close before Report, because Report exits and nothing after it would run.
  SoundClose();
  Report("MIDAS Error: ", code);
}

void SoundFatalError(ErrorCode code) { Report("FATAL MIDAS uninitialization failure: ", code); }

}  // namespace sound
