// ProTracker modules in memory: the kit's own check and the library's load,
// and rendering in any output format the cards play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/machine.h"
#include "sound/sound.h"

namespace sound {

// Far above any ProTracker module (31 samples of 128 KiB, 128 patterns of
// 99 channels): a larger file is refused, not read whole.
inline constexpr std::size_t kModuleMaxBytes = 64 << 20;

// Title, 31 instruments, song length, restart, order list, signature.
inline constexpr std::size_t kModHeaderBytes = 1084;
inline constexpr std::size_t kModSignatureOffset = 1080;

// The channel count the signature at byte 1080 gives, or 0 for none we play.
int SignatureChannels(std::span<const std::uint8_t> header);

// Silence in format: 80h for 8-bit unsigned, 0 for 16-bit.
void FillSilence(const machine::AudioFormat& format, std::span<std::uint8_t> out);

struct ModuleDeleter {
  void operator()(Module* module) const;
};
using ModulePtr = std::unique_ptr<Module, ModuleDeleter>;

// 29 when the header or the patterns are cut short, 15 for any other
// signature or what the library refuses.
ErrorCode ModuleFromMemory(std::vector<std::uint8_t> data, ModulePtr& module);
int ModuleChannels(const Module& module);

// Fills out with the next sample frames of the song, in format (8-bit
// unsigned or 16-bit signed little-endian, mono or stereo).
void RenderModule(Module& module, const machine::AudioFormat& format, std::span<std::uint8_t> out);
// Seconds of the song rendered since it was started.
double RenderedSeconds(const Module& module);
// Back to the first position; the rendered time starts again at 0.
void RewindModule(Module& module);
// 64 is the library's own level; other values scale it.
void SetModuleAmplification(Module& module, int amplification);

}  // namespace sound
