// The host's keys as DOS key codes.
#pragma once

#include <SDL.h>

namespace machine {

enum class KeyAction { kNone, kQuit, kToggleFullscreen };

// Queues the DOS code of a key that produces no text (Enter, Esc, arrows,
// ...) and tells what the frontend itself must do about the key.
KeyAction HandleKeyDown(const SDL_KeyboardEvent& key, bool escape_quits);
// Queues typed UTF-8 text as code page 437 characters; others are dropped.
void HandleTextInput(const char* utf8);

}  // namespace machine
