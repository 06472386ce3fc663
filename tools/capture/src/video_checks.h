// What a video's options must meet beyond their own syntax: the format's
// limits and the choices that would not give what was asked for.
#pragma once

#include <string>

#include "platform/recorder.h"

namespace capture {

// H.264's highest level (6.2): macroblocks of 16x16 a frame and a second.
inline constexpr long kH264MaxMacroblocks = 139'264;
inline constexpr long kH264MaxMacroblocksPerSecond = 16'711'680;

// Empty when the video can be made as asked, else "--option: why" (the
// options as the user gave them; 0 for the format's default).
std::string VideoProblem(const machine::VideoOptions& video);

}  // namespace capture
