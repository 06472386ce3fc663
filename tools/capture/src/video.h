// A video of a capture folder, made by the ffmpeg command.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace capture {

// The program's path when it is on PATH.
std::optional<std::filesystem::path> FindOnPath(const std::string& program);

// Encodes the images of frames first to last in dir at 70 frames a second,
// each shown from its frame's time until the next frame's, scaled to 960x720
// (4:3), with the WAV (from the start of the run; may be empty) as sound.
// Returns an empty string on success, else what went wrong.
std::string MakeVideo(const std::filesystem::path& ffmpeg, const std::filesystem::path& dir,
                      std::int64_t first, std::int64_t last, const std::filesystem::path& wav,
                      const std::filesystem::path& video);

}  // namespace capture
