#include "ico_file.h"

#include <stdexcept>

namespace icon_image {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

constexpr std::uint32_t kFileHeaderBytes = 6;
constexpr std::uint32_t kEntryBytes = 16;
constexpr std::uint32_t kInfoHeaderBytes = 40;  // BITMAPINFOHEADER

// Each row of the 1-bit mask is padded to 32 bits.
std::uint32_t MaskRowBytes(int size) { return static_cast<std::uint32_t>((size + 31) / 32 * 4); }

std::uint32_t PictureBytes(int size) {
  const auto side = static_cast<std::uint32_t>(size);
  return kInfoHeaderBytes + side * side * 4 + MaskRowBytes(size) * side;
}

// A DIB of twice the height (the colours, then the mask), rows bottom up,
// blue, green, red, alpha.
void PutPicture(std::vector<std::uint8_t>& out, const Image& picture) {
  const int size = picture.width;
  Put32(out, kInfoHeaderBytes);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits a pixel
  Put32(out, 0);   // uncompressed
  Put32(out, PictureBytes(size) - kInfoHeaderBytes);
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution and colour counts
  for (int y = size - 1; y >= 0; --y) {
    const std::uint8_t* rgb = picture.rgb.data() + static_cast<std::size_t>(y) * size * 3;
    for (int x = 0; x < size; ++x, rgb += 3) {
      out.push_back(rgb[2]);
      out.push_back(rgb[1]);
      out.push_back(rgb[0]);
      out.push_back(255);
    }
  }
  out.insert(out.end(), MaskRowBytes(size) * static_cast<std::uint32_t>(size), 0);  // all shown
}

}  // namespace

std::vector<std::uint8_t> IcoFile(std::span<const Image> pictures) {
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<std::uint32_t>(pictures.size()));
  std::uint32_t offset =
      kFileHeaderBytes + kEntryBytes * static_cast<std::uint32_t>(pictures.size());
  for (const Image& picture : pictures) {
    const int size = picture.width;
    if (size < 1 || size > 256 || picture.height != size ||
        picture.rgb.size() != static_cast<std::size_t>(size) * size * 3)
      throw std::invalid_argument("an icon picture is square, 1 to 256 pixels a side");
    out.push_back(static_cast<std::uint8_t>(size % 256));  // 256 is written as 0
    out.push_back(static_cast<std::uint8_t>(size % 256));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    Put16(out, 1);     // planes
    Put16(out, 32);    // bits a pixel
    Put32(out, PictureBytes(size));
    Put32(out, offset);
    offset += PictureBytes(size);
  }
  for (const Image& picture : pictures) PutPicture(out, picture);
  return out;
}

}  // namespace icon_image
