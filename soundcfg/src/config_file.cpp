/*
 * Moves the sound settings between the global soundConfig and a file of seven 16-bit words, low
 * byte first. Loading and saving both walk StoredFields, so its order is the file format. Loading
 * fills soundConfig in place and checks the device choice once the words are in. Saving may write
 * to another path than the one asked for, and returns the path it used.
 */
#include "soundcfg/config_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/host_io.h"
#include "platform/messages.h"
#include "sound/file.h"
#include "sound/sound.h"

namespace soundcfg {

namespace {

using sound::soundConfig;

// The stored fields, in file order.
std::array<std::uint16_t*, 7> StoredFields() {
  // The cast needs each of these fields to be two bytes wide.
  auto word = [](auto& field) { return reinterpret_cast<std::uint16_t*>(&field); };
  return {word(soundConfig.deviceNumber), word(soundConfig.cardType), word(soundConfig.port),
          word(soundConfig.irq),          word(soundConfig.dma),      &soundConfig.mixingRate,
          &soundConfig.outputMode};
}

void Check(sound::ErrorCode code) {
  if (code != sound::kOk) sound::SoundError(code);
}

}  // namespace

void LoadSoundConfig(const std::string& fileName) {
  sound::File file;
  Check(file.Open(fileName, sound::FileMode::kRead));
  for (std::uint16_t* field : StoredFields()) {
    std::uint8_t bytes[2];
    // A rate of 44100 (AC44h) is stored as 44h, then ACh.
    Check(file.Read(bytes, sizeof bytes));
    *field = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  }
  Check(file.Close());
  Check(sound::CheckDeviceChoice(soundConfig.deviceNumber, soundConfig.cardType));
}

std::string SaveSoundConfig(const std::string& fileName) {
  // Seven fields of two bytes: a field added to StoredFields needs two more here.
  std::array<std::uint8_t, 14> bytes;
  std::size_t at = 0;
  for (const std::uint16_t* field : StoredFields()) {
    bytes[at++] = static_cast<std::uint8_t>(*field & 0xFF);
    bytes[at++] = static_cast<std::uint8_t>(*field >> 8);
  }
  const std::string path = machine::FileForWriting(fileName);
  if (path.empty()) {
    std::error_code ignored;
    machine::ErrorAtEnd(machine::host::Utf8FromPath(std::filesystem::absolute(
                            machine::host::PathFromUtf8(fileName), ignored)),
                        "the current folder is the package's data folder, and the user "
                        "has no folder of their own");
    sound::SoundError(sound::kUnableToWriteFile);
  }
  // The user's configuration folder is made on the first save to it.
  const std::filesystem::path target = machine::host::PathFromUtf8(path);
  // A different path means FileForWriting chose another place, whose folder may not exist yet. An
  // error here is ignored because the write below then fails and reports it.
  if (path != fileName) {
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
  }
  const int error =
      machine::WriteFileAtomically(target, bytes, {.sync = true, .follow_link = true});
  if (error != 0) {
    std::error_code ignored;
    machine::ErrorAtEnd(machine::host::Utf8FromPath(std::filesystem::absolute(target, ignored)),
                        std::strerror(error));
  }
  // A full disk has its own error code; other failures share the general one.
  if (machine::host::IsDiskFull(error)) sound::SoundError(sound::kDiskFull);
  if (error != 0) sound::SoundError(sound::kUnableToWriteFile);
  return path;
}

}  // namespace soundcfg
