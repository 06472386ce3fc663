// The host's keys as DOS key codes.
#pragma once

#include <SDL.h>

namespace machine {

// What the frontend itself does about a key, beside any DOS key it queues.
enum class KeyAction { kNone, kQuit, kToggleFullscreen };

// Queues the DOS code of a key that produces no text (Enter, Esc, arrows,
// ...), unless it is one of the frontend's own keys: then it tells which
// action, and queues nothing.
KeyAction HandleKeyDown(const SDL_KeyboardEvent& key, bool escape_quits);
// Queues typed UTF-8 text as code page 437 characters; others are dropped.
void HandleTextInput(const char* utf8);

}  // namespace machine
