/*
 * Carries seven settings between the global soundConfig and a 14-byte file. StoredFields gives
 * both directions the same pointers in the same order, so loading writes straight into soundConfig
 * and saving reads from it. Failures queue a line with ErrorAtEnd where there is more to say, then
 * go to SoundError, which does not return.
 */
#include "soundcfg/config_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/file_service.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "sound/file.h"
#include "sound/sound.h"

namespace soundcfg {

namespace {

using sound::soundConfig;

// The stored fields, in file order.
std::array<std::uint16_t*, 7> StoredFields() {
  // Views a signed field as its unsigned twin, so that -1 is stored as FF FF and reads back as -1.
  auto word = [](auto& field) { return reinterpret_cast<std::uint16_t*>(&field); };
  return {word(soundConfig.deviceNumber), word(soundConfig.cardType), word(soundConfig.port),
          word(soundConfig.irq),          word(soundConfig.dma),      &soundConfig.mixingRate,
          &soundConfig.outputMode};
}

// Why a save failed, for the line after the DOS text.
std::string SaveFailure(int error) {
  if (error == EPERM)
    return "a link of another user's in a folder that everyone can write: not written "
           "through; remove it or save elsewhere with -c FILE";
  if (error == EINVAL) return "not a regular file (a device or a pipe): not written";
  return std::strerror(error);
}

void Check(sound::ErrorCode code) {
  if (code != sound::kOk) sound::SoundError(code);
}

// A file that opened but cannot be used: a line names it and says why.
void CheckUsable(sound::ErrorCode code, const std::string& fileName, const char* why) {
  if (code == sound::kOk) return;
  machine::ErrorAtEnd(machine::Quoted(machine::FindFile(fileName)), why);
  sound::SoundError(code);
}

}  // namespace

void LoadSoundConfig(const std::string& fileName) {
  sound::File file;
  Check(file.Open(fileName, sound::FileMode::kRead));
  for (std::uint16_t* field : StoredFields()) {
    std::uint8_t bytes[2];
    // The low byte comes first: 44 AC gives 0xAC44, a mixing rate of 44100. Each field is
    // overwritten as it is read, before the check below has seen the device and card.
    CheckUsable(file.Read(bytes, sizeof bytes), fileName, "shorter than its 14 bytes");
    *field = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  }
  Check(file.Close());
  // -1 passes for either number, so a file that leaves the choice to SoundInit loads.
  CheckUsable(sound::CheckDeviceChoice(soundConfig.deviceNumber, soundConfig.cardType), fileName,
              "names no card of the sound device list; run sndconf to choose one");
}

std::string SaveSoundConfig(const std::string& fileName) {
  std::array<std::uint8_t, 14> bytes;
  std::size_t at = 0;
  for (const std::uint16_t* field : StoredFields()) {
    bytes[at++] = static_cast<std::uint8_t>(*field & 0xFF);
    bytes[at++] = static_cast<std::uint8_t>(*field >> 8);
  }
  const std::string path = machine::FileForWriting(fileName);
  // An empty path means there is nowhere to write; stopping here keeps WriteWhole from being given
  // it.
  if (path.empty()) {
    machine::ErrorAtEnd(machine::Quoted(machine::file::AbsolutePath(fileName)),
                        "the current folder is the package's data folder, and the user "
                        "has no folder of their own");
    sound::SoundError(sound::kUnableToWriteFile);
  }
  // The user's configuration folder is made on the first save to it.
  const int error = machine::file::WriteWhole(path, bytes, path != fileName);
  if (error != 0)
    machine::ErrorAtEnd(machine::Quoted(machine::file::AbsolutePath(path)), SaveFailure(error));
  // Tested before the general case, which would report a full disk as kUnableToWriteFile.
  if (machine::file::IsDiskFull(error)) sound::SoundError(sound::kDiskFull);
  if (error != 0) sound::SoundError(sound::kUnableToWriteFile);
  return path;
}

}  // namespace soundcfg
