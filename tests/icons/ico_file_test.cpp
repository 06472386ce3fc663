/*
 * Checks the bytes of icon files built from RGB pictures. The tests walk from the directory to the
 * picture data it points at, then look at the pixel and mask bytes, and last at sizes that must be
 * refused.
 */
#include "ico_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using icon_image::Image;

// Reads a little-endian number by starting at its highest byte. The checked access throws if the
// file is too short.
std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
  return value;
}

Image Square(int size) {
  Image image{size, size, {}};
  for (int i = 0; i < size * size * 3; ++i) image.rgb.push_back(static_cast<std::uint8_t>(i * 7));
  return image;
}

TEST(IcoFileTest, DirectoryNamesEachPictureWhereItIs) {
  const std::vector<Image> pictures = {Square(16), Square(33), Square(256)};
  const std::vector<std::uint8_t> ico = icon_image::IcoFile(pictures);
  EXPECT_EQ(Le(ico, 0, 2), 0u);
  EXPECT_EQ(Le(ico, 2, 2), 1u);  // an icon
  ASSERT_EQ(Le(ico, 4, 2), pictures.size());
  // Pictures follow the directory without gaps. With three of them the first starts at 6 + 48 =
  // 54; size 16 takes 40 + 1024 + 64 = 1128 bytes, so the next starts at 1182. Size 33 needs 8
  // mask bytes a row because of the padding.
  std::size_t expected_offset = 6 + 16 * pictures.size();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(pictures[i].width);
    const std::size_t entry = 6 + 16 * i;
    const auto size = static_cast<std::uint32_t>(pictures[i].width);
    EXPECT_EQ(ico[entry], size % 256);  // 256 is 0
    EXPECT_EQ(ico[entry + 1], size % 256);
    EXPECT_EQ(Le(ico, entry + 6, 2), 32u);
    const std::uint32_t bytes = Le(ico, entry + 8, 4);
    // The header, the colours and a mask row padded to 32 bits for each row.
    EXPECT_EQ(bytes, 40 + size * size * 4 + (size + 31) / 32 * 4 * size);
    ASSERT_EQ(Le(ico, entry + 12, 4), expected_offset);
    EXPECT_EQ(Le(ico, expected_offset, 4), 40u);
    EXPECT_EQ(Le(ico, expected_offset + 4, 4), size);
    EXPECT_EQ(Le(ico, expected_offset + 8, 4), size * 2);  // colours and mask
    expected_offset += bytes;
  }
  EXPECT_EQ(ico.size(), expected_offset);
}

TEST(IcoFileTest, PixelsAreOpaqueBgraRowsBottomUpAndTheMaskShowsThemAll) {
  const Image picture{2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
  const std::vector<std::uint8_t> ico = icon_image::IcoFile(std::vector<Image>{picture});
  // The pixels start after 22 bytes of directory and a 40-byte header; four pixels take 16 bytes.
  const std::vector<std::uint8_t> pixels(ico.begin() + 22 + 40, ico.begin() + 22 + 40 + 16);
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{9, 8, 7, 255, 12, 11, 10, 255,  // bottom row
                                               3, 2, 1, 255, 6, 5, 4, 255}));
  EXPECT_EQ(std::vector<std::uint8_t>(ico.begin() + 22 + 40 + 16, ico.end()),
            std::vector<std::uint8_t>(8, 0));
}

TEST(IcoFileTest, RefusesPicturesWindowsCannotHold) {
  // The 2 by 3 picture has the right 18 bytes, so only its shape can be the reason for refusal.
  // Size 0 would be stored like 256.
  for (const Image& picture : {Square(257), Image{2, 3, std::vector<std::uint8_t>(18)}, Square(0)})
    EXPECT_THROW(icon_image::IcoFile(std::vector<Image>{picture}), std::invalid_argument);
}

}  // namespace
