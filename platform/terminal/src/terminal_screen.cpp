/*
 * Keeps a curses session that mirrors the machine's text memory in the terminal and turns terminal
 * input into queued DOS keys. Start opens the session; until then Present and ReadInput return at
 * once, and Stop closes it. CheckSize measures the terminal at the start and on a resize, and puts
 * up a message when it is too small. Otherwise Present picks the rows through ChooseView, and
 * DrawCells writes the cells that differ from the copy in shown_. Clearing valid_ distrusts that
 * copy and forces a full redraw.
 */
#include "terminal_screen.h"

#include <langinfo.h>
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/cp437.h"
#include "platform/frontend.h"
#include "terminal_keys.h"

namespace machine::terminal {
namespace {

// Esc is told from the start of an escape sequence by this pause.
constexpr int kEscapeDelayMs = 25;

// The running session, for the terminate handler.
TerminalScreen* active = nullptr;
std::terminate_handler previous_terminate = nullptr;

// The session is stopped first, so that whatever the earlier handler prints lands on the restored
// terminal. A terminate handler must not return, hence the abort.
void RestoreAndTerminate() {
  if (active) active->Stop();
  if (previous_terminate) previous_terminate();
  std::abort();
}

// Curses writes UTF-8 only under a UTF-8 character type.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool BlankRow(const std::uint8_t* text, int row) {
  for (int column = 0; column < kTextColumns; ++column) {
    const std::uint8_t c = text[(row * kTextColumns + column) * 2];
    // 0 and 0xFF count as blanks like the space; attributes are ignored, so a row of coloured
    // spaces is blank too.
    if (c != ' ' && c != 0 && c != 0xFF) return false;
  }
  return true;
}

}  // namespace

// Fills lines greedily, counting bytes. With width 4, "one three" gives "one", "thre" and "e". A
// width of 0 or less skips the cutting, which would otherwise never end, and puts each word on its
// own line.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::string word =
        text.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // A word longer than the line is cut where the line ends.
    while (width > 0 && static_cast<int>(line.size()) > width) {
      lines.push_back(line.substr(0, static_cast<std::size_t>(width)));
      line.erase(0, static_cast<std::size_t>(width));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TextView ChooseView(int terminal_rows, int terminal_columns, const std::uint8_t* text,
                    int cursor_row) {
  TextView view;
  if (terminal_rows < kLeastRows || terminal_columns < kTextColumns) return view;
  view.fits = true;
  // Spare columns are halved: a terminal 100 wide starts the screen at column 10.
  view.left = (terminal_columns - kTextColumns) / 2;
  if (terminal_rows >= kTextRows) {
    view.rows = kTextRows;
    view.top = (terminal_rows - kTextRows) / 2;
    return view;
  }
  view.rows = kLeastRows;
  const int last = kTextRows - 1;
  // The cursor's row decides before the text does: on the last row it brings that row in even when
  // blank, and on row 0 it keeps the top even when the bottom has text.
  const bool bottom_shown = cursor_row == last || (cursor_row != 0 && !BlankRow(text, last));
  view.first_row = bottom_shown ? 1 : 0;
  return view;
}

void TerminalScreen::Start() {
  if (started_) return;
  UseUtf8Locale();
  std::fflush(stdout);
  initscr();
  // Unlike raw mode, cbreak leaves Ctrl+C a signal, which the message in CheckSize relies on.
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  if (has_colors()) start_color();
  colours_ = std::make_unique<TerminalColours>();
  started_ = true;
  valid_ = false;
  active = this;
  previous_terminate = std::set_terminate(RestoreAndTerminate);
  CheckSize();
}

void TerminalScreen::Stop() {
  if (!started_) return;
  // Cleared before anything else, so a second call, from the destructor or the terminate handler,
  // returns at once.
  started_ = false;
  curs_set(1);
  endwin();
  std::fflush(stdout);
  if (active == this) {
    active = nullptr;
    std::set_terminate(previous_terminate);
  }
}

void TerminalScreen::CheckSize() {
  getmaxyx(stdscr, terminal_rows_, terminal_columns_);
  // Only fits is used here, and it depends on the size alone; Present chooses the rows later.
  too_small_ = !ChooseView(terminal_rows_, terminal_columns_, TextMemory(), CursorRow()).fits;
  valid_ = false;
  erase();
  if (too_small_) {
    curs_set(0);
    char size[96];
    std::snprintf(size, sizeof size, "This terminal is %dx%d; the program needs at least %dx%d.",
                  terminal_columns_, terminal_rows_, kTextColumns, kLeastRows);
    int row = 0;
    for (const std::string& line : WrapWords(size, terminal_columns_))
      mvaddstr(row++, 0, line.c_str());
    for (const std::string& line :
         WrapWords("Enlarge it to go on, or press Ctrl+C to quit.", terminal_columns_))
      mvaddstr(row++, 0, line.c_str());
  }
  refresh();
}

void TerminalScreen::DrawCells() {
  const std::uint8_t* text = TextMemory();
  for (int row = view_.first_row; row < view_.first_row + view_.rows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const int i = row * kTextColumns + column;
      const std::uint8_t character = text[i * 2];
      const std::uint8_t attribute = text[i * 2 + 1];
      if (valid_ && shown_[i * 2] == character && shown_[i * 2 + 1] == attribute) continue;
      const CellStyle style = colours_->Style(attribute);
      const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(character)), 0};
      int pair = style.pair;
      cchar_t cell;
      // ncurses reads the pair from the int passed last, since a short cannot hold numbers above
      // 32767.
      setcchar(&cell, glyph, style.attributes, static_cast<short>(pair), &pair);
      mvadd_wch(view_.top + row - view_.first_row, view_.left + column, &cell);
    }
  }
  // The row left out is copied too, though it was not drawn; this holds because a changed view
  // clears valid_ in Present.
  std::memcpy(shown_.data(), text, kTextBytes);
  valid_ = true;
}

void TerminalScreen::Present() {
  if (!started_ || too_small_) return;
  const std::uint64_t fingerprint = ScreenFingerprint();
  if (valid_ && fingerprint == shown_fingerprint_) return;
  const int row = CursorRow();
  const int column = CursorColumn();
  const TextView view = ChooseView(terminal_rows_, terminal_columns_, TextMemory(), row);
  if (view != view_) {
    view_ = view;
    valid_ = false;
    erase();
  }
  // Makes refresh repaint the whole terminal, as curses cannot know what other output has
  // overwritten.
  if (!valid_) clearok(curscr, TRUE);
  DrawCells();
  if (row >= view_.first_row && row < view_.first_row + view_.rows && column >= 0 &&
      column < kTextColumns) {
    curs_set(1);
    move(view_.top + row - view_.first_row, view_.left + column);
  } else {
    curs_set(0);
  }
  refresh();
  shown_fingerprint_ = fingerprint;
}

bool TerminalScreen::ReadInput(int timeout_ms) {
  if (!started_) return false;
  timeout(timeout_ms);
  wint_t code = 0;
  const int status = get_wch(&code);
  if (status == ERR) return false;
  if (status == KEY_CODE_YES && code == KEY_RESIZE) {
    CheckSize();
    return true;
  }
  // Keys typed while the size message is up are dropped, yet still reported as input.
  if (!too_small_) QueueTerminalKey(status == KEY_CODE_YES, static_cast<std::uint32_t>(code));
  return true;
}

}  // namespace machine::terminal
