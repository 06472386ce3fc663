// The window's keys: host keys to frontend actions or DOS key codes, typed
// text to code page 437.
#include "keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace {

using machine::KeyAction;

// The key codes, queued, as ReadKeyNoEcho hands them out.
std::vector<int> AsQueued(const std::vector<machine::DosKey>& keys) {
  // Goes through the machine's real key queue and empties it, so nothing is left over for the next
  // case. A key without a character comes out as two codes, 0 and then its scan code: Up is read
  // as 0, 0x48.
  for (const machine::DosKey key : keys) machine::PushKey(key);
  std::vector<int> codes;
  while (machine::KeyQueued()) codes.push_back(machine::ReadKeyNoEcho());
  return codes;
}

// The event is zeroed first, so the fields not set here are the same in each case.
SDL_KeyboardEvent KeyDown(SDL_Keycode key, Uint16 modifiers, bool repeat) {
  SDL_KeyboardEvent event{};
  event.type = SDL_KEYDOWN;
  event.state = SDL_PRESSED;
  event.repeat = repeat ? 1 : 0;
  event.keysym.sym = key;
  event.keysym.mod = modifiers;
  return event;
}

TEST(WindowKeysTest, KeyDownGivesAnActionOrTheDosKey) {
  // One key press and what it must give: an action for the frontend, codes for the machine, or
  // neither. No case expects both.
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    bool repeat;
    // Also passed as the switch for the pause keys, so each case has both on or both off.
    bool escape_quits;
    KeyAction action;
    std::vector<int> queued;
  };
  // Repeats are treated in two ways. A held typing key goes on queuing codes, as keypad Enter and
  // Down do here. A held action key gives nothing at all: Alt+Enter on repeat neither toggles
  // again nor queues 13. A plain P without the show's keys is also empty, because its letter comes
  // as text input.
  const Case cases[] = {
      {SDLK_RETURN, KMOD_NONE, false, true, KeyAction::kNone, {13}},
      {SDLK_KP_ENTER, KMOD_NONE, true, true, KeyAction::kNone, {13}},
      {SDLK_RETURN, KMOD_LALT, false, true, KeyAction::kToggleFullscreen, {}},
      {SDLK_KP_ENTER, KMOD_RALT, false, false, KeyAction::kToggleFullscreen, {}},
      {SDLK_RETURN, KMOD_LALT, true, true, KeyAction::kNone, {}},  // held: toggles once
      {SDLK_ESCAPE, KMOD_NONE, false, true, KeyAction::kQuit, {}},
      {SDLK_ESCAPE, KMOD_NONE, false, false, KeyAction::kNone, {27}},
      {SDLK_BACKSPACE, KMOD_NONE, false, true, KeyAction::kNone, {8}},
      {SDLK_TAB, KMOD_NONE, false, true, KeyAction::kNone, {9}},
      {SDLK_UP, KMOD_NONE, false, true, KeyAction::kNone, {0, 0x48}},
      {SDLK_DOWN, KMOD_NONE, true, true, KeyAction::kNone, {0, 0x50}},
      {SDLK_LEFT, KMOD_NONE, false, true, KeyAction::kNone, {0, 0x4B}},
      {SDLK_RIGHT, KMOD_NONE, false, true, KeyAction::kNone, {0, 0x4D}},
      {SDLK_HOME, KMOD_NONE, false, true, KeyAction::kNone, {0, 0x47}},
      {SDLK_END, KMOD_NONE, false, true, KeyAction::kNone, {0, 0x4F}},
      {SDLK_PAGEUP, KMOD_NONE, false, true, KeyAction::kNone, {0, 0x49}},
      {SDLK_PAGEDOWN, KMOD_NONE, false, true, KeyAction::kNone, {0, 0x51}},
      {SDLK_INSERT, KMOD_NONE, false, true, KeyAction::kNone, {0, 0x52}},
      {SDLK_DELETE, KMOD_NONE, false, true, KeyAction::kNone, {0, 0x53}},
      // Text keys come as text input; keys DOS had no code for are dropped.
      {SDLK_a, KMOD_NONE, false, true, KeyAction::kNone, {}},
      {SDLK_F1, KMOD_NONE, false, true, KeyAction::kNone, {}},
      // The frontend's own keys; Pause and P only with the show's keys.
      {SDLK_F11, KMOD_NONE, false, false, KeyAction::kToggleFullscreen, {}},
      {SDLK_F11, KMOD_NONE, true, true, KeyAction::kNone, {}},
      {SDLK_F12, KMOD_NONE, false, true, KeyAction::kScreenshot, {}},
      {SDLK_PRINTSCREEN, KMOD_LCTRL, false, false, KeyAction::kScreenshot, {}},
      {SDLK_PAUSE, KMOD_NONE, false, true, KeyAction::kPause, {}},
      {SDLK_PAUSE, KMOD_NONE, false, false, KeyAction::kNone, {}},
      {SDLK_p, KMOD_LSHIFT, false, true, KeyAction::kPause, {}},
      {SDLK_p, KMOD_NONE, true, true, KeyAction::kNone, {}},
      {SDLK_p, KMOD_NONE, false, false, KeyAction::kNone, {}},
  };
  // Done once before the loop; after that AsQueued empties the queue for each case.
  machine::ResetMachine();
  for (const Case& c : cases) {
    const std::string label = std::string(SDL_GetKeyName(c.key)) + " mod " +
                              std::to_string(c.modifiers) + (c.repeat ? " repeat" : "");
    // The show's keys (Esc quits, P pauses), or the dialog's.
    const bool show = c.escape_quits;
    // Fresh for each case, so only the keys this press added are compared.
    std::vector<machine::DosKey> keys;
    EXPECT_EQ(machine::HandleKeyDown(KeyDown(c.key, c.modifiers, c.repeat), show, show, keys),
              c.action)
        << label;
    EXPECT_EQ(AsQueued(keys), c.queued) << label;
  }
}

TEST(WindowKeysTest, TextInputQueuesCodePage437Characters) {
  struct Case {
    const char* utf8;
    bool pause_keys;
    std::vector<int> queued;
  };
  // In the broken case, E2 announces three bytes but z is no continuation byte: the two bytes
  // before it are dropped and z is still typed. With the pause keys on, a lone P is swallowed, as
  // the key press has already paused, while "pq" goes through whole.
  const Case cases[] = {
      {"aZ 9~", false, {'a', 'Z', ' ', '9', '~'}},
      {"\u00E9\u00DF\u2500\u2588\u00A0", false, {0x82, 0xE1, 0xC4, 0xDB, 0xFF}},  // 2-, 3-byte
      {"\u263A\u2302", false, {0x01, 0x7F}},  // glyphs of the control range
      {"\u20AC\U0001F600x", false, {'x'}},    // not in the code page
      {"\xC3", false, {}},                    // cut short
      {"\xE2\x94z", false, {'z'}},            // broken, then a character
      {"p", false, {'p'}},
      {"P", true, {}},  // it paused
      {"pq", true, {'p', 'q'}},
  };
  machine::ResetMachine();
  for (const Case& c : cases) {
    std::vector<machine::DosKey> keys;
    machine::HandleTextInput(c.utf8, c.pause_keys, keys);
    // Reads the queue after the call above has filled keys; a case with an empty list checks that
    // nothing was queued.
    EXPECT_EQ(AsQueued(keys), c.queued) << c.utf8;
  }
}

}  // namespace
