// The closing text screen: three lightning strikes between the credits.
#include <string_view>

#include "credits_bolt.h"
#include "demo/credits.h"
#include "demo/effects.h"
#include "platform/machine.h"
#include "screen/screen.h"

namespace demo {
namespace {

// Text colours.
constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kLightGrey = 7;
constexpr int kDarkGrey = 8;
constexpr std::uint8_t kBrightWhite = 15;

// How long each stage of a strike and of the texts stays, in milliseconds.
constexpr int kStageMs = 5;
constexpr int kBoltMs = 40;
constexpr int kFlashMs = 10;
constexpr int kFlashes = 10;
constexpr int kAfterFlashesMs = 100;
constexpr int kTextMs = 1000;
constexpr int kLastTextMs = 5000;

// Staged drawing: 43 characters a row; the whole picture: 42.
constexpr int kStagedWidth = 43;
constexpr int kPictureWidth = 42;

struct TextLine {
  std::string_view text;
  int column;
  int row;
};

constexpr TextLine kTitle = {"Tavrin I  creditz:", 50, 9};
constexpr TextLine kCredits[] = {
    {"GFX/Music/Bump : Moonmilk", 50, 10},
    {"Major coding   : Krakkel", 50, 11},
};
constexpr TextLine kGreetingsHeading = {"Greetings goes to:", 50, 10};
constexpr TextLine kGreetings[] = {
    {"** Wobbly ** Krinkle ** Ostrog ** Pilpil ** Vandoo **", 28, 12},
    {"** Marrow ** Tinklo ** Grumf **", 28, 14},
    {"** Bixi ** Zorgel ** Plunk **", 28, 16},
    {"** Team Squarewave NOT playing 130dB techno music **", 28, 18},
};

void Put(const TextLine& line) { PutTextAt(line.text, line.column, line.row, kBrightWhite); }

// Writes from wherever the cursor stands, one console line a row, so a caller that wants the bolt
// at the top must home the cursor or clear the screen first.
void WriteBoltRows(int last_row, int width) {
  for (int row = 1; row <= last_row; ++row) machine::ConsoleWriteLine(BoltRow(row, width));
}

}  // namespace

void PutTextAt(std::string_view text, int column, int row, std::uint8_t attribute) {
  constexpr int kCells = machine::kTextColumns * machine::kTextRows;
  // Counts cells from 0 at the top left. On an 80-column screen, column 50 of row 9 is cell 8 * 80
  // + 49 = 689, bytes 1378 and 1379.
  const int start = (row - 1) * machine::kTextColumns + (column - 1);
  // A start before the first cell drops the whole text, even a part that would reach the screen.
  if (start < 0) return;
  std::uint8_t* memory = machine::TextMemory();
  // Only the end of the screen stops the text; one too long for its row runs on into the next.
  for (std::size_t i = 0; i < text.size() && start + static_cast<int>(i) < kCells; ++i) {
    const std::size_t cell = static_cast<std::size_t>(start) + i;
    // Each cell is two bytes, the character and then its attribute.
    memory[cell * 2] = static_cast<std::uint8_t>(text[i]);
    memory[cell * 2 + 1] = attribute;
  }
}

void DrawBoltPicture(int colour) {
  machine::ConsoleTextColour(colour);
  machine::ConsoleClearScreen();
  WriteBoltRows(kBoltRows, kPictureWidth);
  machine::WaitMilliseconds(kBoltMs);
}

void StrikeLightning() {
  machine::ConsoleTextColour(kBrightWhite);
  // Each stage writes the bolt again from row 1 and reaches two rows further than the one before.
  // The cursor goes home between stages; after the last, DrawBoltPicture clears the screen
  // instead.
  for (int last_row : {18, 20, 22, 24}) {
    WriteBoltRows(last_row, kStagedWidth);
    machine::WaitMilliseconds(kStageMs);
    if (last_row != kBoltRows) machine::ConsoleGotoXY(1, 1);
  }
  DrawBoltPicture(kBrightWhite);
  for (int flash = 0; flash < kFlashes; ++flash) {
    machine::ConsoleTextBackground(kBrightWhite);
    machine::ConsoleGotoXY(1, 1);
    // Only the bright half of a flash waits, so the ten flashes take about 100 ms.
    machine::WaitMilliseconds(kFlashMs);
    machine::ConsoleTextBackground(kBlack);
    machine::ConsoleGotoXY(1, 1);
  }
  machine::WaitMilliseconds(kAfterFlashesMs);
  // Each picture clears the screen and stays 40 ms, so the fade takes about 160 ms. The last one,
  // black on black, leaves the screen looking empty for the text that follows.
  for (int colour : {kLightGrey, kDarkGrey, kBlue, kBlack}) DrawBoltPicture(colour);
  machine::ConsoleTextBackground(kBlack);
}

// Texts go straight into text memory and stay until the next strike clears them. The title
// therefore remains while the credits join it below, and the greetings heading can take row 10,
// where a credit stood. Each strike must come before the text that replaces the old one.
void RunCreditsScreen() {
  screen::SetTextMode();
  StrikeLightning();
  Put(kTitle);
  machine::WaitMilliseconds(kTextMs);
  for (const TextLine& line : kCredits) Put(line);
  machine::WaitMilliseconds(kTextMs);
  StrikeLightning();
  Put(kGreetingsHeading);
  machine::WaitMilliseconds(kTextMs);
  StrikeLightning();
  for (const TextLine& line : kGreetings) Put(line);
  machine::WaitMilliseconds(kLastTextMs);
}

}  // namespace demo
