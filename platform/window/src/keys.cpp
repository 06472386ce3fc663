/*
 * Splits the host's keyboard into actions for the frontend and DOS keys for the machine. A press
 * goes through HandleKeyDown, which tries quitting, then the frontend's own keys, then the table
 * of keys without text; printable characters come separately, as UTF-8, through HandleTextInput.
 * Both append to the caller's vector and need the same pause_keys, or P would pause and be typed
 * as well.
 */
#include "keys.h"

#include <cstring>
#include <span>

#include "platform/cp437.h"

namespace machine {
namespace {

// The frontend's own keys, taken before the DOS keys; a held key acts once.
// modifiers: any of them held, or none asked for.
struct HostKey {
  SDL_Keycode key;
  Uint16 modifiers;
  KeyAction action;
};
constexpr HostKey kHostKeys[] = {
    {SDLK_RETURN, KMOD_ALT, KeyAction::kToggleFullscreen},
    {SDLK_KP_ENTER, KMOD_ALT, KeyAction::kToggleFullscreen},
    {SDLK_F11, 0, KeyAction::kToggleFullscreen},
    {SDLK_F12, 0, KeyAction::kScreenshot},
    {SDLK_PRINTSCREEN, 0, KeyAction::kScreenshot},
};
// With pause keys.
constexpr HostKey kPauseKeys[] = {
    {SDLK_PAUSE, 0, KeyAction::kPause},
    {SDLK_p, 0, KeyAction::kPause},
};

const HostKey* FindHostKey(std::span<const HostKey> table, const SDL_Keysym& key) {
  for (const HostKey& host : table) {
    // KMOD_ALT holds the bits of both Alt keys, so either one is enough. Enter without Alt matches
    // nothing here and goes on to the DOS table.
    if (host.key == key.sym && (host.modifiers == 0 || (key.mod & host.modifiers) != 0))
      return &host;
  }
  return nullptr;
}

// Keys that produce no text input of their own.
constexpr KeyMapping<SDL_Keycode> kDosKeys[] = {
    {SDLK_RETURN, CharacterKey(kKeyEnter)},      {SDLK_KP_ENTER, CharacterKey(kKeyEnter)},
    {SDLK_ESCAPE, CharacterKey(kKeyEscape)},     {SDLK_BACKSPACE, CharacterKey(kKeyBackspace)},
    {SDLK_TAB, CharacterKey(kKeyTab)},           {SDLK_UP, ExtendedKey(kScanUp)},
    {SDLK_DOWN, ExtendedKey(kScanDown)},         {SDLK_LEFT, ExtendedKey(kScanLeft)},
    {SDLK_RIGHT, ExtendedKey(kScanRight)},       {SDLK_HOME, ExtendedKey(kScanHome)},
    {SDLK_END, ExtendedKey(kScanEnd)},           {SDLK_PAGEUP, ExtendedKey(kScanPageUp)},
    {SDLK_PAGEDOWN, ExtendedKey(kScanPageDown)}, {SDLK_INSERT, ExtendedKey(kScanInsert)},
    {SDLK_DELETE, ExtendedKey(kScanDelete)},
};

}  // namespace

KeyAction HandleKeyDown(const SDL_KeyboardEvent& key, bool escape_quits, bool pause_keys,
                        std::vector<DosKey>& keys) {
  const SDL_Keycode code = key.keysym.sym;
  if (code == SDLK_ESCAPE && escape_quits) return KeyAction::kQuit;
  const HostKey* host = FindHostKey(kHostKeys, key.keysym);
  if (!host && pause_keys) host = FindHostKey(kPauseKeys, key.keysym);
  // A repeat is swallowed rather than passed on, so holding Alt+Enter neither toggles again nor
  // queues Enter.
  if (host) return key.repeat ? KeyAction::kNone : host->action;
  if (code == SDLK_PAUSE) return KeyAction::kNone;
  if (const DosKey* dos = FindDosKey<SDL_Keycode>(kDosKeys, code)) keys.push_back(*dos);
  return KeyAction::kNone;
}

void HandleTextInput(const char* utf8, bool pause_keys, std::vector<DosKey>& keys) {
  if (pause_keys && (std::strcmp(utf8, "p") == 0 || std::strcmp(utf8, "P") == 0)) return;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    char32_t u = *p;
    // The lead byte tells how many bytes follow and how many of its own bits count: 0xC3 0xA9 has
    // one to follow, keeps 3 of the lead and gives 3 << 6 | 0x29 = 0xE9.
    int more = u < 0x80 ? 0 : u < 0xE0 ? 1 : u < 0xF0 ? 2 : 3;
    u &= more == 0 ? 0x7F : 0x3F >> more;
    ++p;
    // The closing zero is no continuation byte, so a sequence cut short stops there.
    for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p) u = u << 6 | (*p & 0x3F);
    if (more > 0) continue;  // a broken sequence
    if (const auto c = UnicodeToCp437(u)) keys.push_back(CharacterKey(*c));
  }
}

}  // namespace machine
