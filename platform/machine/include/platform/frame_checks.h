// Which refreshes a recording keeps as frames, and a checksum line for each,
// so that recordings made by different frontends can be compared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// Keeps every frame end, every other refresh at which the screen changed
// since the last kept frame (the first refresh always), and at the end an
// exit frame when the screen changed since the last kept one.
class FrameSelector {
 public:
  // At a refresh, with the screen as it is shown: whether it is kept.
  bool AtRefresh(bool frame_end);
  // When the program has ended: whether the exit frame is kept.
  bool AtExit();
  // Frames kept so far; the last kept one has this number.
  std::int64_t frames() const { return frames_; }

 private:
  bool Keep(std::uint64_t fingerprint);

  std::uint64_t last_fingerprint_ = 0;
  std::int64_t frames_ = 0;
};

// The current mode as recordings name it: "13h" or "3".
const char* ModeName();

// zlib CRC-32 of what the screen holds: in mode 13h the 64000 bytes of
// graphics memory followed by the 256 DAC entries as r, g, b of 6 bits; in
// text mode the 4000 bytes of text memory.
std::uint32_t ScreenChecksum();

// "FRAME<TAB>MS<TAB>MODE<TAB>CRC" for the screen as it is now, CRC in 8
// lowercase hex digits; no line end.
std::string ChecksumLine(std::int64_t frame, std::int64_t ms);

// The line after the last frame's.
inline constexpr std::string_view kChecksumsDone = "done";

}  // namespace machine
