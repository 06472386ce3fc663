// The page's keys as DOS key codes.
#pragma once

namespace machine::web {

// Queues the DOS code of a key from web_next_key; true when the key ends
// the program (Esc).
bool QueueKey(int key);

}  // namespace machine::web
