/*
 * Translates code page 437 bytes to Unicode and back, and encodes code points as UTF-8. The
 * byte-to-Unicode direction reads two tables, one for bytes below 20h and one for 80h and up, with
 * the range between passed through apart from 7Fh. The reverse direction has no table of its own:
 * it sorts the output of the forward function at first use, so a change to either table carries
 * over to both directions.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace machine {
namespace {

constexpr char32_t kLow[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Indexed by the byte minus 80h. Byte C4h reads entry 44h, which is U+2500, the horizontal line.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t c) {
  if (c < 32) return kLow[c];
  if (c == 0x7F) return U'\u2302';
  if (c < 0x80) return c;
  return kHigh[c - 0x80];
}

// Gives no value for a character the code page lacks. That includes code points below 20h and
// U+007F, because those bytes show as symbols: byte 7Fh is found through U+2302.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<std::uint8_t>(code_point);
  // Every other character by its code point, sorted. 00h shows as a space,
  // which is 20h's.
  using Entry = std::pair<char32_t, std::uint8_t>;
  // The size must match the loop below: 31 entries for 01h to 1Fh and 129 for 7Fh to FFh make 160.
  static const std::array<Entry, 160> kSorted = [] {
    std::array<Entry, 160> entries{};
    std::size_t n = 0;
    for (int c = 1; c < 0x100; ++c) {
      // Jumps over 20h to 7Eh, which the direct return has answered, and goes on with 7Fh in this
      // same pass.
      if (c == 0x20) c = 0x7F;
      entries[n++] = {Cp437ToUnicode(static_cast<std::uint8_t>(c)), static_cast<std::uint8_t>(c)};
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  // Pairs compare by code point and then by byte, so a probe with byte 0 lands on the entry for
  // its code point.
  const auto it = std::lower_bound(kSorted.begin(), kSorted.end(), Entry{code_point, 0});
  if (it == kSorted.end() || it->first != code_point) return std::nullopt;
  return it->second;
}

// U+2500 takes the three-byte branch and becomes E2 94 80.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace machine
