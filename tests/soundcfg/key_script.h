// Scripted keys for a headless machine, which keeps the text screen as it
// stood whenever a key was awaited, and readers for the text screen's cells.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "support/probe_frontend.h"

namespace test_support {

inline constexpr int kUp = -1;    // stands for the Up arrow in a script
inline constexpr int kDown = -2;  // the Down arrow

// A screen as it stood while a key was awaited.
struct Snapshot {
  std::vector<std::uint8_t> text;
  int cursor_column;  // 1-based, as SetCursor takes it
  int cursor_row;

  std::uint8_t Char(int column, int row) const { return text[Offset(column, row)]; }
  std::uint8_t Attr(int column, int row) const { return text[Offset(column, row) + 1]; }
  // count cells from (column, row) as characters.
  std::string Text(int column, int row, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>(Char(column + i, row));
    return out;
  }
  // The list title on row 5, without the blanks around it.
  std::string Title() const {
    std::string row = Text(1, 5, 80);
    const auto first = row.find_first_not_of(" \xDB");
    const auto last = row.find_last_not_of(" \xDB");
    return first == std::string::npos ? "" : row.substr(first, last - first + 1);
  }
  // The text of the list entry shown highlighted (07h), or "".
  std::string Highlighted() const {
    for (int row = 7; row <= 20; ++row) {
      if (Attr(11, row) != 0x07) continue;
      std::string entry = Text(11, row, 61);
      return entry.substr(0, entry.find_last_not_of(' ') + 1);
    }
    return "";
  }

  static int Offset(int column, int row) { return ((row - 1) * 80 + (column - 1)) * 2; }
};

inline Snapshot TakeSnapshot() {
  const std::uint8_t* text = machine::TextMemory();
  return {std::vector<std::uint8_t>(text, text + machine::kTextBytes), machine::CursorColumn() + 1,
          machine::CursorRow() + 1};
}

// Scripted keys, each a character code, kUp or kDown (a string's bytes are
// keys), handed out one at a time whenever the program awaits a key.
class KeyScript {
 public:
  explicit KeyScript(std::vector<Snapshot>& snapshots) : snapshots_(snapshots) {}
  void Add(int key) { keys_.push_back(key); }
  void Type(const std::string& text) {
    for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
  }
  void Repeat(int key, int times) {
    for (int i = 0; i < times; ++i) keys_.push_back(key);
  }

  // Keeps the screen as it stands and queues the next key.
  void NextKey() {
    snapshots_.push_back(TakeSnapshot());
    if (keys_.empty()) throw machine::ProgramExit{99};  // the script ran out
    const int key = keys_.front();
    keys_.pop_front();
    if (key == kUp) {
      machine::PushExtendedKey(machine::kScanUp);
    } else if (key == kDown) {
      machine::PushExtendedKey(machine::kScanDown);
    } else {
      machine::PushKey(key);
    }
  }

 private:
  std::vector<Snapshot>& snapshots_;
  std::deque<int> keys_;
};

// Installs a fresh headless machine whose key waits take the script's keys,
// and returns the script (it lives as long as that frontend).
inline KeyScript& InstallKeyScript(std::vector<Snapshot>& snapshots) {
  auto script = std::make_shared<KeyScript>(snapshots);
  InstallProbe().on_wait_for_key = [script] { script->NextKey(); };
  return *script;
}

// A run of equal cells, for describing a row: count x character in attribute.
struct Cells {
  int count;
  std::uint8_t character;
  std::uint8_t attribute;
};

// The first cell from (column, row) at which the runs and the screen differ,
// as a message, or "" when they agree.
inline std::string CompareRuns(const Snapshot& screen, int column, int row,
                               const std::vector<Cells>& runs) {
  for (const Cells& run : runs) {
    for (int i = 0; i < run.count; ++i, ++column) {
      if (screen.Char(column, row) != run.character || screen.Attr(column, row) != run.attribute) {
        char message[96];
        std::snprintf(message, sizeof message, "(%d,%d): %02X/%02X, expected %02X/%02X", column,
                      row, screen.Char(column, row), screen.Attr(column, row), run.character,
                      run.attribute);
        return message;
      }
    }
  }
  return "";
}

}  // namespace test_support
