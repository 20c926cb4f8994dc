/*
 * Keeps a PC text screen in the cells and cursor of Video(), with the colour and the state of the
 * stdout echo in one shared TextState. Text arrives in code page 437, goes through PutCharacter
 * code by code and, while the echo is on, also to standard output as UTF-8. Rows and columns count
 * from 1, and wrapping, scrolling and GotoXY keep the cursor on the screen. Key input, waits and
 * sound are passed on to the backend, the first two by way of the recording functions.
 */
#include "platform/crt.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/platform_state.h"
#include "platform/recording.h"
#include "platform/video.h"

namespace platform {
namespace {

constexpr size_t kLineLimit = 255;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;

struct TextState {
  uint8_t attribute = 0x07;
  bool stdoutEcho = false;
  bool stdoutLineOpen = false;  // the last byte echoed was not a line end
};

TextState& Text() {
  static TextState state;
  return state;
}

// Column 1 of row 2 is index kTextColumns. There is no range check, so callers must pass a
// position on the screen.
TextCell& CellAt(int column, int row) {
  return Video().text[static_cast<size_t>(row - 1) * kTextColumns + (column - 1)];
}

// Raises the generation number once per finished operation, not per cell: PutText calls it after
// its last character.
void Changed() {
  ++Video().generation;
}

void ScrollUp() {
  auto& cells = Video().text;
  // The target starts before the source, so a forward std::copy is correct although the ranges
  // overlap.
  std::copy(cells.begin() + kTextColumns, cells.end(), cells.begin());
  std::fill(cells.end() - kTextColumns, cells.end(), TextCell{' ', Text().attribute});
}

// Also returns to column 1, so code 10 alone starts a fresh line without a 13 before it.
void NewLine() {
  VideoState& video = Video();
  video.cursorColumn = 1;
  if (video.cursorRow == kTextRows) {
    ScrollUp();
  } else {
    ++video.cursorRow;
  }
}

void PutGlyph(uint8_t code) {
  VideoState& video = Video();
  CellAt(video.cursorColumn, video.cursorRow) = TextCell{code, Text().attribute};
  // The wrap comes at once, not with the next character: a glyph in the last column of the bottom
  // row scrolls the screen immediately.
  if (video.cursorColumn == kTextColumns) {
    NewLine();
  } else {
    ++video.cursorColumn;
  }
}

// The four codes a PC's text output obeys; every other code is drawn as its glyph.
void PutCharacter(uint8_t code) {
  VideoState& video = Video();
  switch (code) {
    case 7:  // bell: the screen is unchanged
      break;
    case 8:
      // Only moves the cursor; the character under it stays, and column 1 is the limit.
      if (video.cursorColumn > 1) --video.cursorColumn;
      break;
    case 10:
      NewLine();
      break;
    case 13:
      video.cursorColumn = 1;
      break;
    default:
      PutGlyph(code);
  }
}

void EchoToStdout(std::string_view cp437) {
  if (!Text().stdoutEcho) return;
  std::string utf8;
  for (char c : cp437) {
    const auto code = static_cast<uint8_t>(c);
    // These four must stay control bytes for the terminal; the conversion is for codes drawn as
    // glyphs.
    if (code == 7 || code == 8 || code == 10 || code == 13) {
      utf8 += c;
    } else {
      utf8 += Utf8FromCp437(std::string_view(&c, 1));
    }
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
  if (!utf8.empty()) Text().stdoutLineOpen = utf8.back() != '\n';
}

void PutText(std::string_view cp437) {
  for (char c : cp437) PutCharacter(static_cast<uint8_t>(c));
  Changed();
}

void EndLine() {
  NewLine();
  Changed();
}

// Backspace during line input: the echo of the last character goes, even when it wrapped.
void EraseEcho() {
  // A character that filled the last column left the cursor in column 1 of the next row, so the
  // way back leads to the end of the row above. In the top left corner there is nothing to erase.
  VideoState& video = Video();
  if (video.cursorColumn > 1) {
    --video.cursorColumn;
  } else if (video.cursorRow > 1) {
    video.cursorColumn = kTextColumns;
    --video.cursorRow;
  } else {
    return;
  }
  CellAt(video.cursorColumn, video.cursorRow) = TextCell{' ', Text().attribute};
  Changed();
}

}  // namespace

namespace detail {

void ResetTextState() {
  Text() = TextState{};
  VideoState& video = Video();
  video.text.fill(TextCell{});
  video.cursorColumn = 1;
  video.cursorRow = 1;
  video.cursorVisible = false;
  Changed();
}

void SetStdoutEcho(bool on) {
  Text().stdoutEcho = on;
}

void WriteTextLineQuietly(std::string_view cp437) {
  PutText(cp437);
  EndLine();
}

// Under DOS the prompt after a program began on a line of its own; a shell's prompt does not, so
// on a terminal the last line is ended for it. A file or a pipe gets the program's bytes exactly.
void EndTerminalLine() {
  if (!Text().stdoutLineOpen || isatty(STDOUT_FILENO) != 1) return;
  std::fputc('\n', stdout);
  std::fflush(stdout);
  Text().stdoutLineOpen = false;
}

}  // namespace detail

uint8_t ReadKey() {
  return detail::ReadKeyThroughRecording([] { return CurrentBackend().ReadKey(); });
}
bool KeyPressed() {
  return detail::KeyPressedThroughRecording([] { return CurrentBackend().KeyPressed(); });
}
void Delay(uint16_t milliseconds) {
  detail::DelayThroughRecording(milliseconds, [](uint16_t wait) { CurrentBackend().Delay(wait); });
}
void Sound(uint16_t hertz) {
  CurrentBackend().Sound(hertz);
}
void NoSound() {
  CurrentBackend().NoSound();
}

void ClrScr() {
  VideoState& video = Video();
  video.text.fill(TextCell{' ', Text().attribute});
  video.cursorColumn = 1;
  video.cursorRow = 1;
  Changed();
}

void ClrEol() {
  VideoState& video = Video();
  for (int column = video.cursorColumn; column <= kTextColumns; ++column) {
    CellAt(column, video.cursorRow) = TextCell{' ', Text().attribute};
  }
  Changed();
}

void GotoXY(int column, int row) {
  // A position off the screen is ignored as a whole, which keeps CellAt within its array.
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  Video().cursorColumn = column;
  Video().cursorRow = row;
  Changed();
}

int WhereX() {
  return Video().cursorColumn;
}
int WhereY() {
  return Video().cursorRow;
}

void TextColor(int color) {
  // The low four bits are the colour, and 16 or more sets the blink bit: 15 gives 0x0F, 20 gives
  // 0x84.
  Text().attribute = static_cast<uint8_t>((color & 15) | (color >= 16 ? 0x80 : 0));
}

void Write(std::string_view text) {
  PutText(text);
  EchoToStdout(text);
}

void Write(long long number) {
  Write(std::to_string(number));
}

void WriteLn(std::string_view text) {
  Write(text);
  // A text that ends exactly in the last column has already wrapped, so this leaves an empty row
  // after it.
  EndLine();
  EchoToStdout("\n");
}

std::string ReadLn() {
  std::string line;
  Video().cursorVisible = true;
  Changed();
  while (true) {
    const uint8_t code = ReadKey();
    if (code == kEnter) break;
    if (code == 0) {
      // Left in the queue, the scan code would be read as a character: Left (75) would type a "K".
      ReadKey();  // an extended key's scan code: not part of a line
    } else if (code == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        EraseEcho();
        EchoToStdout("\b \b");
      }
    } else if (code >= 32 && code != 127 && line.size() < kLineLimit) {
      // At kLineLimit characters further ones are dropped without an echo, while Backspace and
      // Enter still work.
      line += static_cast<char>(code);
      const char echo = static_cast<char>(code);
      Write(std::string_view(&echo, 1));
    }
  }
  Video().cursorVisible = false;
  WriteLn();
  return line;
}

}  // namespace platform
