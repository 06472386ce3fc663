#include "terminal_keys.h"

#include <ncursesw/curses.h>

#include "platform/cp437.h"
#include "platform/frontend.h"

namespace machine::terminal {
namespace {

struct ExtendedKey {
  int curses;
  int scan;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {KEY_UP, kScanUp}, {KEY_DOWN, kScanDown}, {KEY_LEFT, kScanLeft}, {KEY_RIGHT, kScanRight},
    {KEY_HOME, 0x47},  {KEY_END, 0x4F},       {KEY_PPAGE, 0x49},     {KEY_NPAGE, 0x51},
    {KEY_IC, 0x52},    {KEY_DC, 0x53},
};

constexpr int kBackspace = 8;
constexpr int kEnter = 13;

}  // namespace

std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point) {
  if (code_point >= 32 && code_point < 127) return static_cast<std::uint8_t>(code_point);
  for (int c = 1; c < 256; ++c)
    if (Cp437ToUnicode(static_cast<std::uint8_t>(c)) == code_point)
      return static_cast<std::uint8_t>(c);
  return std::nullopt;
}

void QueueTerminalKey(bool function_key, std::uint32_t code) {
  if (function_key) {
    if (code == KEY_BACKSPACE) return PushKey(kBackspace);
    if (code == KEY_ENTER) return PushKey(kEnter);
    for (const auto& key : kExtendedKeys)
      if (static_cast<std::uint32_t>(key.curses) == code) return PushExtendedKey(key.scan);
    return;
  }
  switch (code) {
    case '\n':
    case '\r':
      return PushKey(kEnter);
    case 0x7F:
    case '\b':
      return PushKey(kBackspace);
    default:
      break;
  }
  if (code < 32) return PushKey(static_cast<int>(code));
  if (const auto c = UnicodeToCp437(static_cast<char32_t>(code))) PushKey(*c);
}

}  // namespace machine::terminal
