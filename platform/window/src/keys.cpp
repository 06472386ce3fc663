#include "keys.h"

#include <map>

#include "platform/cp437.h"
#include "platform/frontend.h"

namespace machine {
namespace {

struct ExtendedKey {
  SDL_Keycode key;
  int scan_code;
};
constexpr ExtendedKey kExtended[] = {
    {SDLK_UP, kScanUp},  {SDLK_DOWN, kScanDown}, {SDLK_LEFT, kScanLeft}, {SDLK_RIGHT, kScanRight},
    {SDLK_HOME, 0x47},   {SDLK_END, 0x4F},       {SDLK_PAGEUP, 0x49},    {SDLK_PAGEDOWN, 0x51},
    {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53},
};

std::uint8_t ToCp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<std::uint8_t>(u);
  static const std::map<char32_t, std::uint8_t> table = [] {
    std::map<char32_t, std::uint8_t> t;
    for (int c = 0x80; c < 0x100; ++c) t.emplace(Cp437ToUnicode(static_cast<std::uint8_t>(c)), c);
    return t;
  }();
  auto it = table.find(u);
  return it == table.end() ? 0 : it->second;
}

}  // namespace

KeyAction HandleKeyDown(const SDL_KeyboardEvent& key, bool escape_quits) {
  const SDL_Keycode code = key.keysym.sym;
  const bool enter = code == SDLK_RETURN || code == SDLK_KP_ENTER;
  if (enter && (key.keysym.mod & KMOD_ALT))
    return key.repeat ? KeyAction::kNone : KeyAction::kToggleFullscreen;
  if (code == SDLK_ESCAPE && escape_quits) return KeyAction::kQuit;
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      PushKey(13);
      return KeyAction::kNone;
    case SDLK_ESCAPE:
      PushKey(27);
      return KeyAction::kNone;
    case SDLK_BACKSPACE:
      PushKey(8);
      return KeyAction::kNone;
    case SDLK_TAB:
      PushKey(9);
      return KeyAction::kNone;
    default:
      break;
  }
  for (const auto& e : kExtended)
    if (e.key == code) PushExtendedKey(e.scan_code);
  return KeyAction::kNone;
}

void HandleTextInput(const char* utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    char32_t u = *p;
    int more = u < 0x80 ? 0 : u < 0xE0 ? 1 : u < 0xF0 ? 2 : 3;
    u &= more == 0 ? 0x7F : 0x3F >> more;
    ++p;
    for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p) u = u << 6 | (*p & 0x3F);
    if (more > 0) continue;  // a broken sequence
    if (std::uint8_t c = ToCp437(u)) PushKey(c);
  }
}

}  // namespace machine
