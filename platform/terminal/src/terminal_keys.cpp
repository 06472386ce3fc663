/*
 * Translates one curses input into a key on the machine's queue. KEY_* codes go through one table;
 * characters go through a second, then the control range, then the conversion to code page 437,
 * and the first match wins.
 */
#include "terminal_keys.h"

#include <ncursesw/curses.h>

#include "platform/cp437.h"
#include "platform/frontend.h"

namespace machine::terminal {
namespace {

// curses' KEY_* codes.
constexpr KeyMapping<std::uint32_t> kFunctionKeys[] = {
    {KEY_ENTER, CharacterKey(kKeyEnter)},  {KEY_BACKSPACE, CharacterKey(kKeyBackspace)},
    {KEY_UP, ExtendedKey(kScanUp)},        {KEY_DOWN, ExtendedKey(kScanDown)},
    {KEY_LEFT, ExtendedKey(kScanLeft)},    {KEY_RIGHT, ExtendedKey(kScanRight)},
    {KEY_HOME, ExtendedKey(kScanHome)},    {KEY_END, ExtendedKey(kScanEnd)},
    {KEY_PPAGE, ExtendedKey(kScanPageUp)}, {KEY_NPAGE, ExtendedKey(kScanPageDown)},
    {KEY_IC, ExtendedKey(kScanInsert)},    {KEY_DC, ExtendedKey(kScanDelete)},
};
// The characters terminals send for Enter and Backspace.
constexpr KeyMapping<std::uint32_t> kCharacters[] = {
    {'\n', CharacterKey(kKeyEnter)},
    {'\r', CharacterKey(kKeyEnter)},
    {'\b', CharacterKey(kKeyBackspace)},
    {0x7F, CharacterKey(kKeyBackspace)},
};

bool QueueFrom(std::span<const KeyMapping<std::uint32_t>> table, std::uint32_t code) {
  const DosKey* dos = FindDosKey(table, code);
  if (dos != nullptr) PushKey(*dos);
  return dos != nullptr;
}

}  // namespace

void QueueTerminalKey(bool function_key, std::uint32_t code) {
  // The two kinds need separate tables because their numbers overlap: KEY_UP is 259, which as a
  // character is U+0103.
  if (function_key) {
    QueueFrom(kFunctionKeys, code);
    return;
  }
  // This has to come before the control test, or a newline would be queued as plain 10 instead of
  // the Enter key.
  if (QueueFrom(kCharacters, code)) return;
  if (code < 0x20) return PushKey(static_cast<int>(code));  // Ctrl with a letter
  if (const auto c = UnicodeToCp437(static_cast<char32_t>(code))) PushKey(*c);
}

}  // namespace machine::terminal
