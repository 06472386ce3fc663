// The error table and the two reporters.
#include <array>
#include <string>

#include "platform/machine.h"
#include "sound/sound.h"

namespace sound {

namespace {

constexpr std::array<const char*, kErrorCount> kMessages = {
    "OK",
    "Undefined error",
    "Out of conventional memory",
    "Conventional memory heap corrupted",
    "Invalid conventional memory block",
    "Out of EMS memory",
    "EMS memory heap corrupted",
    "Invalid EMS memory block",
    "Expanded Memory Manager failure",
    "Out of soundcard memory",
    "Soundcard memory heap corrupted",
    "Invalid soundcard memory block",
    "Out of instrument handles",
    "Unable to open file",
    "Unable to read file",
    "Invalid module file",
    "Invalid instrument in module",
    "Invalid pattern data in module",
    "Invalid channel number",
    "Invalid instrument handle",
    "Sound Device channels not open",
    "Sound Device hardware failure",
    "Invalid function arguments",
    "File does not exist",
    "Invalid file handle",
    "Access denied",
    "File exists",
    "Too many open files",
    "Disk full",
    "Unexpected end of file",
    "Invalid path",
    "Unable to write file",
    "Unable to lock Virtual DMA buffer",
    "Unable to use Virtual DMA Services",
    "Invalid Virtual DMA Service version",
    "DPMI failure",
    "Invalid segment descriptor",
    "Out of system resources",
};

[[noreturn]] void Report(const char* prefix, ErrorCode code) {
  machine::SetVideoMode(machine::kModeText);
  machine::ConsoleWriteLine(std::string(prefix) + ErrorMessage(code));
  machine::Exit(1);
}

}  // namespace

const char* ErrorMessage(ErrorCode code) {
  return code < kMessages.size() ? kMessages[code] : kMessages[1];
}

void SoundError(ErrorCode code) {
  SoundClose();
  Report("MIDAS Error: ", code);
}

void SoundFatalError(ErrorCode code) { Report("FATAL MIDAS uninitialization failure: ", code); }

}  // namespace sound
