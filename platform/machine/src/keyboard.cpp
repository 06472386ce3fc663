// The keyboard: a queue of DOS key codes filled by the frontend.
#include "state.h"

namespace machine {

using detail::S;

void PushKey(int code) { S().keys.push_back(code & 0xFF); }
void PushExtendedKey(int scan_code) {
  S().keys.push_back(0);
  S().keys.push_back(scan_code & 0xFF);
}
void PushKey(DosKey key) { key.extended ? PushExtendedKey(key.code) : PushKey(key.code); }
bool KeyQueued() { return !S().keys.empty(); }

int ReadKeyNoEcho() {
  auto& s = S();
  while (s.keys.empty()) {
    detail::CheckQuit();
    s.frontend->WaitForKey();
  }
  int code = s.keys.front();
  s.keys.pop_front();
  return code;
}

std::string ReadLineWithEcho() {
  std::string line;
  for (;;) {
    int key = ReadKeyNoEcho();
    if (key == 0) {
      ReadKeyNoEcho();  // extended keys are not part of a line
    } else if (key == kKeyEnter) {
      ConsoleWriteLine("");
      return line;
    } else if (key == kKeyBackspace) {
      if (!line.empty()) {
        line.pop_back();
        ConsoleWrite("\b \b");
      }
    } else if (key >= 32) {
      line.push_back(static_cast<char>(key));
      ConsoleWrite(std::string_view(&line.back(), 1));
    }
  }
}

}  // namespace machine
