/*
 * Writes an 8-bit picture as an uncompressed BMP: two headers, a palette of 256 entries, then the
 * pixels. The file is assembled in memory and handed to WriteFileAtomically, whose result is
 * returned.
 */
#include "bmp.h"

#include "platform/atomic_file.h"

namespace pictures {
namespace {

// BMP numbers are stored low byte first; Put32 relies on this by sending its low half first.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

int WriteBmp(const std::string& path, const std::vector<std::uint8_t>& pixels,
             const ColourTable& colours) {
  constexpr std::uint32_t kHeaderBytes = 14 + 40;
  constexpr std::uint32_t kPixelOffset = kHeaderBytes + 256 * 4;
  constexpr std::uint32_t kPixelBytes = kWidth * kHeight;  // rows of 320 need no padding
  std::vector<std::uint8_t> out;
  out.reserve(kPixelOffset + kPixelBytes);
  // File header.
  out.push_back('B');
  out.push_back('M');
  Put32(out, kPixelOffset + kPixelBytes);
  Put32(out, 0);
  Put32(out, kPixelOffset);
  // Information header; a negative height stores the top row first.
  Put32(out, 40);
  Put32(out, kWidth);
  Put32(out, static_cast<std::uint32_t>(-kHeight));
  Put16(out, 1);  // planes
  Put16(out, 8);  // bits per pixel
  Put32(out, 0);  // no compression
  Put32(out, kPixelBytes);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 256);  // colours used
  Put32(out, 0);
  // Palette entries run blue, green, red, then a reserved zero.
  for (const Rgb& c : colours) {
    out.push_back(c.blue);
    out.push_back(c.green);
    out.push_back(c.red);
    out.push_back(0);
  }
  // Copies exactly kPixelBytes, so pixels must hold at least that many, top row first.
  out.insert(out.end(), pixels.begin(), pixels.begin() + kPixelBytes);
  return machine::WriteFileAtomically(path, out);
}

}  // namespace pictures
