// GIF89a with the screen's own colours: mode 13h pixels are DAC indices,
// text pixels index the 16 text colours. Pixels are enlarged by nearest
// neighbour, so no colour is blended. The first frame's palette is the
// global one; a frame whose palette differs carries its own. A frame lasts
// until the next different one, its delay rounded so that the sum of delays
// stays within 1/100 s of the true time.
#include <array>
#include <cstring>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/host_io.h"
#include "video_encoder.h"

namespace machine::recorder {
namespace {

using Palette768 = std::array<std::uint8_t, 768>;

// LZW for GIF: variable-width codes from 9 to 12 bits, least significant
// bit first, in sub-blocks of up to 255 bytes.
class LzwWriter {
 public:
  explicit LzwWriter(std::vector<std::uint8_t>& out) : out_(out), child_(4096 * 256, 0) {}

  void Encode(const std::uint8_t* pixels, std::size_t count) {
    out_.push_back(8);  // minimum code size
    buffer_ = 0;
    bits_ = 0;
    Reset();
    Emit(kClear);
    int prefix = pixels[0];
    for (std::size_t i = 1; i < count; ++i) {
      const std::uint8_t k = pixels[i];
      const std::uint16_t c = child_[static_cast<std::size_t>(prefix) * 256 + k];
      if (c != 0) {
        prefix = c;
        continue;
      }
      EmitAndGrow(prefix);
      if (next_ < 4095) {
        const std::size_t slot = static_cast<std::size_t>(prefix) * 256 + k;
        child_[slot] = static_cast<std::uint16_t>(next_++);
        used_.push_back(static_cast<std::uint32_t>(slot));
      } else {
        Emit(kClear);
        Reset();
      }
      prefix = k;
    }
    EmitAndGrow(prefix);
    Emit(kEnd);
    if (bits_ > 0) Byte(static_cast<std::uint8_t>(buffer_));
    FlushBlock();
    out_.push_back(0);  // block terminator
  }

 private:
  static constexpr int kClear = 256;
  static constexpr int kEnd = 257;

  void Reset() {
    for (std::uint32_t slot : used_) child_[slot] = 0;
    used_.clear();
    next_ = 258;
    size_ = 9;
  }
  void Emit(int code) {
    buffer_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += size_;
    while (bits_ >= 8) {
      Byte(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  // After a code the reader has one entry fewer than we do: it widens its
  // codes when its next entry no longer fits.
  void EmitAndGrow(int code) {
    Emit(code);
    if (next_ >= (1 << size_) && size_ < 12) ++size_;
  }
  void Byte(std::uint8_t b) {
    block_[block_size_++] = b;
    if (block_size_ == 255) FlushBlock();
  }
  void FlushBlock() {
    if (block_size_ == 0) return;
    out_.push_back(static_cast<std::uint8_t>(block_size_));
    out_.insert(out_.end(), block_, block_ + block_size_);
    block_size_ = 0;
  }

  std::vector<std::uint8_t>& out_;
  std::vector<std::uint16_t> child_;  // code of prefix code + byte, 0 for none
  std::vector<std::uint32_t> used_;
  int next_ = 258;
  int size_ = 9;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
  std::uint8_t block_[255];
  int block_size_ = 0;
};

void Put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Source pixel of each output pixel along an axis: nearest by centre.
std::vector<int> NearestMap(int source, int size) {
  std::vector<int> map(static_cast<std::size_t>(size));
  for (int o = 0; o < size; ++o)
    map[static_cast<std::size_t>(o)] =
        static_cast<int>((2 * static_cast<std::int64_t>(o) + 1) * source / (2 * size));
  return map;
}

class GifEncoder : public VideoEncoder {
 public:
  explicit GifEncoder(const VideoOptions& options)
      : options_(options),
        file_(options.path),
        graphics_columns_(NearestMap(kScreenWidth, options.width)),
        graphics_rows_(NearestMap(kScreenHeight, options.height)),
        text_columns_(NearestMap(kTextPixelWidth, options.width)),
        text_rows_(NearestMap(kTextPixelHeight, options.height)) {}

  void Frame(const VideoFrame& frame) override {
    const std::int64_t index = frames_++;
    if (have_pending_ && frame == pending_frame_) return;  // the same picture, held longer
    std::vector<std::uint8_t> pixels;
    Palette768 palette{};
    Picture(frame, pixels, palette);
    if (have_pending_ && pixels == pending_pixels_ && palette == pending_palette_) return;
    if (have_pending_) WritePending(index);
    pending_frame_ = frame;
    pending_pixels_ = std::move(pixels);
    pending_palette_ = palette;
    pending_start_ = index;
    have_pending_ = true;
  }

  std::int64_t FramesEncoded() override { return frames_; }

  std::string Error() override { return file_.failed() ? file_.Close() : std::string(); }

  std::string Finish() override {
    if (!have_pending_) {
      file_.Discard();
      return "cannot write " + machine::host::QuotedPath(options_.path) +
             ": no frames to make a video of";
    }
    WritePending(frames_);
    file_.Write(";", 1);
    return file_.Close();
  }

  std::string Commit() override { return file_.Commit(); }

 private:
  // The frame's palette indices at the output size, and its palette.
  void Picture(const VideoFrame& frame, std::vector<std::uint8_t>& pixels, Palette768& palette) {
    const ScreenCopy& screen = *frame.screen;
    const bool graphics = screen.mode == kModeGraphics;
    const std::uint8_t* source;
    int source_width;
    if (graphics) {
      const machine::Palette colours = ExpandDac(screen.dac);
      std::memcpy(palette.data(), colours.data(), 768);
      source = screen.graphics.data();
      source_width = kScreenWidth;
    } else {
      TextIndices(frame, rgb_, indices_);
      std::memcpy(palette.data(), TextColours().data(), 16 * 3);
      source = indices_.data();
      source_width = kTextPixelWidth;
    }
    const std::vector<int>& columns = graphics ? graphics_columns_ : text_columns_;
    const std::vector<int>& rows = graphics ? graphics_rows_ : text_rows_;
    pixels.resize(static_cast<std::size_t>(options_.width) * options_.height);
    std::uint8_t* out = pixels.data();
    for (int y = 0; y < options_.height; ++y) {
      const std::uint8_t* row = source + static_cast<std::size_t>(rows[y]) * source_width;
      for (int x = 0; x < options_.width; ++x) *out++ = row[columns[x]];
    }
  }

  // Hundredths of a second at which frame index starts.
  std::int64_t Centiseconds(std::int64_t index) const {
    return (index * 200 + options_.fps) / (2 * options_.fps);
  }

  void WritePending(std::int64_t end) {
    const std::int64_t delay = Centiseconds(end) - Centiseconds(pending_start_);
    if (delay <= 0) return;  // shorter than the format can show
    std::vector<std::uint8_t> out;
    if (!header_written_) {
      header_written_ = true;
      global_palette_ = pending_palette_;
      const char* header = "GIF89a";
      out.insert(out.end(), header, header + 6);
      Put16(out, options_.width);
      Put16(out, options_.height);
      out.push_back(0xF7);  // global table of 256 colours, 8 bits a component
      out.push_back(0);
      out.push_back(0);
      out.insert(out.end(), global_palette_.begin(), global_palette_.end());
      const std::uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                   'E',  '2',  '.',  '0', 3,   1,   0,   0,   0};
      out.insert(out.end(), loop, loop + sizeof loop);
    }
    for (std::int64_t left = delay; left > 0; left -= 65535) {
      // A delay beyond 16 bits repeats the frame.
      out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04});  // keep the frame under the next
      Put16(out, static_cast<int>(left < 65535 ? left : 65535));
      out.insert(out.end(), {0x00, 0x00});
      out.push_back(0x2C);
      Put16(out, 0);
      Put16(out, 0);
      Put16(out, options_.width);
      Put16(out, options_.height);
      const bool local = pending_palette_ != global_palette_;
      out.push_back(local ? 0x87 : 0x00);
      if (local) out.insert(out.end(), pending_palette_.begin(), pending_palette_.end());
      lzw_out_.clear();
      lzw_.Encode(pending_pixels_.data(), pending_pixels_.size());
      out.insert(out.end(), lzw_out_.begin(), lzw_out_.end());
    }
    file_.Write(out.data(), out.size());
  }

  VideoOptions options_;
  AtomicFile file_;
  std::vector<int> graphics_columns_, graphics_rows_, text_columns_, text_rows_;
  std::vector<std::uint8_t> rgb_, indices_;
  std::vector<std::uint8_t> lzw_out_;
  LzwWriter lzw_{lzw_out_};
  bool header_written_ = false;
  Palette768 global_palette_{};
  std::int64_t frames_ = 0;
  bool have_pending_ = false;
  VideoFrame pending_frame_;
  std::vector<std::uint8_t> pending_pixels_;
  Palette768 pending_palette_{};
  std::int64_t pending_start_ = 0;
};

}  // namespace

std::unique_ptr<VideoEncoder> MakeGifEncoder(const VideoOptions& options) {
  return std::make_unique<GifEncoder>(options);
}

}  // namespace machine::recorder
