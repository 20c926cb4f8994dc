// Keyboard, speaker, waits and the 80 x 25 text screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Waits for a key and returns its code page 437 character code; an extended key gives 0 and
// its classic PC scan code on the next call.
uint8_t ReadKey();
bool KeyPressed();  // a code waits; takes nothing away
void Delay(uint16_t milliseconds);
void Sound(uint16_t hertz);  // 18 Hz or less changes nothing
void NoSound();

void ClrScr();
void ClrEol();
void GotoXY(int column, int row);  // both from 1
int WhereX();
int WhereY();
void TextColor(int color);  // low four bits: colour; 16 or more: blinking

// Text output at the cursor in the text colour; `text` is code page 437. After CloseGraph
// whatever is written also goes to standard output in UTF-8, so the farewell stays in the
// terminal once the window has closed.
void Write(std::string_view text);
void Write(long long number);
void WriteLn(std::string_view text = {});
// Reads a line of at most 255 characters with echo; Backspace edits, Enter ends it.
std::string ReadLn();

}  // namespace platform
