// A Windows icon file (.ico): one 32-bit picture a size, as Windows has read
// them since its first icons (a DIB with its mask).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "icon_image.h"

namespace icon_image {

// The icon file's bytes: the header, a directory entry a picture, then the
// pictures in the order given, each opaque. Pictures are square, 1 to 256
// pixels a side.
std::vector<std::uint8_t> IcoFile(std::span<const Image> pictures);

}  // namespace icon_image
