// Module check, load through libopenmpt, and rendering.
#include "sound/module.h"

#include <algorithm>
#include <cmath>
#include <libopenmpt/libopenmpt.hpp>
#include <ostream>
#include <streambuf>

namespace sound {

// Checks a module image, hands it to libopenmpt and renders it as PCM bytes in the machine's
// format. ModuleFromMemory tests the header and size before the library sees the data, then
// returns an owned Module. RenderModule pulls 16-bit samples into the scratch buffer, converts
// them to the output format and pads with silence. The player calls it from the audio source, and
// nothing here takes a lock, so callers must keep other changes to a hooked module apart from
// rendering.
struct Module {
  std::vector<std::uint8_t> data;
  std::unique_ptr<openmpt::module> player;
  int channels = 0;
  // Counts frames actually rendered since the last rewind, not the position in the song.
  double rendered_seconds = 0;
  // Kept between renders so that resize can reuse its storage when block sizes repeat.
  std::vector<std::int16_t> scratch;
};

namespace {

constexpr std::size_t kSongLengthOffset = 950;
constexpr std::size_t kOrderOffset = 952;
constexpr int kOrderEntries = 128;
constexpr std::size_t kRowsPerPattern = 64;
constexpr std::size_t kBytesPerNote = 4;

// The library's log goes nowhere: its messages are not for our users.
class NullBuffer : public std::streambuf {
 protected:
  // Returning anything but end-of-file tells the stream that the character was taken, so the log
  // never enters a failed state.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

std::ostream& NullLog() {
  static NullBuffer buffer;
  static std::ostream log(&buffer);
  return log;
}

bool Digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Scans all 128 order entries, whatever the song length. Patterns count from 0, so a highest entry
// of 9 means 10 patterns. The caller must have checked the header size first.
std::size_t PatternCount(std::span<const std::uint8_t> header) {
  std::uint8_t highest = 0;
  for (int i = 0; i < kOrderEntries; ++i) highest = std::max(highest, header[kOrderOffset + i]);
  return std::size_t{highest} + 1;
}

}  // namespace

// Returns 0 for an unknown signature or a short header. "6CHN" gives 6, "12CH" gives 12 and "TDZ3"
// gives 3; "00CH" also gives 0 and is refused by the loader.
int SignatureChannels(std::span<const std::uint8_t> header) {
  if (header.size() < kModSignatureOffset + 4) return 0;
  const std::uint8_t* s = header.data() + kModSignatureOffset;
  auto is = [s](const char* text) { return std::equal(s, s + 4, text); };
  if (is("M.K.") || is("M!K!") || is("FLT4")) return 4;
  if (is("OCTA")) return 8;
  if (Digit(s[0]) && std::equal(s + 1, s + 4, "CHN")) return s[0] - '0';
  if (Digit(s[0]) && Digit(s[1]) && s[2] == 'C' && s[3] == 'H')
    return (s[0] - '0') * 10 + (s[1] - '0');
  if (std::equal(s, s + 3, "TDZ") && Digit(s[3])) return s[3] - '0';
  return 0;
}

void FillSilence(const machine::AudioFormat& format, std::span<std::uint8_t> out) {
  // Eight-bit samples are unsigned, so their silence is the midpoint 80h; 16-bit samples are
  // signed and rest at zero.
  std::fill(out.begin(), out.end(), format.bits == 8 ? 0x80 : 0x00);
}

void ModuleDeleter::operator()(Module* module) const { delete module; }

ErrorCode ModuleFromMemory(std::vector<std::uint8_t> data, ModulePtr& module) {
  if (data.size() < kModHeaderBytes) return kUnexpectedEndOfFile;
  const int channels = SignatureChannels(data);
  if (channels == 0) return kInvalidModuleFile;
  // Four channels give 64 * 4 * 4 = 1024 bytes per pattern, so 10 patterns need 10240 bytes after
  // the header.
  const std::size_t pattern_bytes = kRowsPerPattern * kBytesPerNote * std::size_t(channels);
  if (data[kSongLengthOffset] == 0 || data[kSongLengthOffset] > kOrderEntries)
    return kInvalidModuleFile;
  if (data.size() < kModHeaderBytes + PatternCount(data) * pattern_bytes)
    return kUnexpectedEndOfFile;

  // Owned locally until every check has passed: an early return frees it and leaves the caller's
  // module untouched.
  ModulePtr loaded(new Module);
  try {
    loaded->player = std::make_unique<openmpt::module>(data.data(), data.size(), NullLog());
    if (loaded->player->get_metadata("type") != "mod") return kInvalidModuleFile;
    // RenderModule does not use this count, but ModuleChannels reports it, so the signature and
    // the library must agree.
    if (loaded->player->get_num_channels() != channels) return kInvalidModuleFile;
    // -1 repeats the song without end, so playback goes on until the module is unhooked.
    loaded->player->set_repeat_count(-1);
    loaded->player->ctl_set_integer("dither", 0);
  } catch (const std::exception&) {
    return kInvalidModuleFile;
  }
  loaded->data = std::move(data);
  loaded->channels = channels;
  module = std::move(loaded);
  return kOk;
}

int ModuleChannels(const Module& module) { return module.channels; }

void RenderModule(Module& module, const machine::AudioFormat& format, std::span<std::uint8_t> out) {
  const std::size_t channels = format.channels == 1 ? 1 : 2;
  const std::size_t frame_bytes = channels * (format.bits == 8 ? 1 : 2);
  // A 4096-byte block of 16-bit stereo has 4 bytes per frame, hence 1024 frames.
  const std::size_t frames = out.size() / frame_bytes;
  module.scratch.resize(frames * channels);
  std::int16_t* pcm = module.scratch.data();
  std::size_t done = 0;
  try {
    done = channels == 1 ? module.player->read(format.rate, frames, pcm)
                         : module.player->read_interleaved_stereo(format.rate, frames, pcm);
  } catch (const std::exception&) {
    // An exception must not leave through the audio callback; with no frames done, the whole block
    // becomes silence.
    done = 0;
  }
  module.rendered_seconds += double(done) / format.rate;
  const std::size_t samples = done * channels;
  if (format.bits == 8) {
    // Shifts signed samples to unsigned bytes: -32768 becomes 0, 0 becomes 128 and 32767 becomes
    // 255.
    for (std::size_t i = 0; i < samples; ++i)
      out[i] = static_cast<std::uint8_t>((pcm[i] >> 8) + 128);
  } else {
    // Writes the low byte first whatever the host's byte order: 1234h is stored as 34h, 12h.
    for (std::size_t i = 0; i < samples; ++i) {
      const auto v = static_cast<std::uint16_t>(pcm[i]);
      out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
      out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  }
  FillSilence(format, out.subspan(done * frame_bytes));
}

double RenderedSeconds(const Module& module) { return module.rendered_seconds; }

void RewindModule(Module& module) {
  module.player->set_position_order_row(0, 0);
  module.rendered_seconds = 0;
}

void SetModuleAmplification(Module& module, int amplification) {
  // 64 is unity gain. The library takes hundredths of a decibel, so 32 gives -602 and 128 gives
  // 602. The floor of 1 keeps the logarithm away from zero.
  const double gain = std::max(amplification, 1) / 64.0;
  try {
    module.player->set_render_param(
        openmpt::module::RENDER_MASTERGAIN_MILLIBEL,
        static_cast<std::int32_t>(std::lround(2000 * std::log10(gain))));
  } catch (const std::exception&) {
    // Out of the library's range: the level stays as it was.
  }
}

}  // namespace sound
