// The host's keys as DOS key codes.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/keys.h"

namespace machine {

// What the frontend itself does about a key, beside any DOS key it queues.
enum class KeyAction { kNone, kQuit, kToggleFullscreen, kScreenshot, kPause };

// Adds to `keys` the DOS code of a key that produces no text (Enter, Esc,
// arrows, ...), unless it is one of the frontend's own keys: then it tells
// which action, and adds nothing.
// With escape_quits Esc quits; with pause_keys Pause and P pause (else P
// is typed and Pause does nothing).
KeyAction HandleKeyDown(const SDL_KeyboardEvent& key, bool escape_quits, bool pause_keys,
                        std::vector<DosKey>& keys);
// Adds typed UTF-8 text as code page 437 characters; others are dropped,
// and so are "p" and "P" when they pause.
void HandleTextInput(const char* utf8, bool pause_keys, std::vector<DosKey>& keys);

}  // namespace machine
