#include "soundcfg/config_file.h"

#include <array>
#include <cstdint>

#include "sound/file.h"
#include "sound/sound.h"

namespace soundcfg {

namespace {

using sound::soundConfig;

// The stored fields, in file order.
std::array<std::uint16_t*, 7> StoredFields() {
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
    Check(file.Read(bytes, sizeof bytes));
    *field = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  }
  Check(file.Close());
  Check(sound::CheckDeviceChoice(soundConfig.deviceNumber, soundConfig.cardType));
}

void SaveSoundConfig(const std::string& fileName) {
  sound::File file;
  if (file.Open(fileName, sound::FileMode::kUpdate) != sound::kOk &&
      file.Open(fileName, sound::FileMode::kCreate) != sound::kOk)
    sound::SoundError(sound::kUnableToWriteFile);
  for (const std::uint16_t* field : StoredFields()) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(*field & 0xFF),
                                   static_cast<std::uint8_t>(*field >> 8)};
    Check(file.Write(bytes, sizeof bytes));
  }
  Check(file.Close());
}

}  // namespace soundcfg
