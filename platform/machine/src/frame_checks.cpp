/*
 * Decides which screens count as frames and writes checksum lines for them. FrameSelector
 * remembers the fingerprint of the last kept screen and compares later ones with it. The checksum
 * is a separate CRC-32 over what the current mode shows.
 */
#include "platform/frame_checks.h"

#include <zlib.h>

#include <cinttypes>
#include <cstdio>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace machine {

bool FrameSelector::Keep(std::uint64_t fingerprint) {
  last_fingerprint_ = fingerprint;
  ++frames_;
  return true;
}

// A frame end is kept even if nothing changed; any other refresh needs a new picture or an empty
// count.
bool FrameSelector::AtRefresh(bool frame_end) {
  const std::uint64_t fingerprint = ScreenFingerprint();
  if (frame_end || frames_ == 0 || fingerprint != last_fingerprint_) return Keep(fingerprint);
  return false;
}

bool FrameSelector::AtExit() {
  const std::uint64_t fingerprint = ScreenFingerprint();
  if (frames_ == 0 || fingerprint != last_fingerprint_) return Keep(fingerprint);
  return false;
}

const char* ModeName() { return VideoMode() == kModeGraphics ? "13h" : "3"; }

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
  char line[64];
  // The longest line is 54 characters plus the terminator, so 64 bytes hold it.
  std::snprintf(line, sizeof line, "%" PRId64 "\t%" PRId64 "\t%s\t%08" PRIx32, frame, ms,
                ModeName(), ScreenChecksum());
  return line;
}

}  // namespace machine
