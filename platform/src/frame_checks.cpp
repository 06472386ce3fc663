/*
 * Decides which screens count as frames, by comparing fingerprints with the last one kept, and
 * prints a frame as a line with its checksum.
 */
#include "platform/frame_checks.h"

#include <zlib.h>

#include <cinttypes>
#include <cstdio>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace machine {

bool FrameSelector::Keep() {
  last_fingerprint_ = ScreenFingerprint();
  ++frames_;
  return true;
}

bool FrameSelector::AtRefresh(bool frame_end) {
  if (frame_end || frames_ == 0 || ScreenFingerprint() != last_fingerprint_) return Keep();
  return false;
}

bool FrameSelector::AtExit() {
  if (frames_ == 0 || ScreenFingerprint() != last_fingerprint_) return Keep();
  return false;
}

const char* ModeName() { return VideoMode() == kModeGraphics ? "13h" : "3"; }

// In graphics mode the DAC counts too, as a palette change alone alters the picture. In text mode
// the cursor and the blink phase do not count.
std::uint32_t ScreenChecksum() {
  uLong crc = crc32(0L, Z_NULL, 0);
  if (VideoMode() == kModeGraphics) {
    crc = crc32(crc, GraphicsMemory(), kGraphicsBytes);
    crc = crc32(crc, &DacState().rgb[0][0], sizeof DacState().rgb);
  } else {
    crc = crc32(crc, TextMemory(), kTextBytes);
  }
  return static_cast<std::uint32_t>(crc);
}

std::string ChecksumLine(std::int64_t frame, std::int64_t ms) {
  // The longest line has 54 characters: two numbers of 20, a mode of 3, 8 hex digits and three
  // tabs.
  char line[64];
  std::snprintf(line, sizeof line, "%" PRId64 "\t%" PRId64 "\t%s\t%08" PRIx32, frame, ms,
                ModeName(), ScreenChecksum());
  return line;
}

}  // namespace machine
