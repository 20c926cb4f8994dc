// What the screen says, as text for screen readers: the text screen's lines, or the texts the
// graphics screen still shows as OutTextXY drew them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

namespace detail {
// OutTextXY tells of every text it drew (code page 437), once it is on the screen.
void NoteScreenText(int x, int y, std::string_view cp437);
// As at the program's start.
void ForgetScreenTexts();
}  // namespace detail

// The screen's texts in reading order, UTF-8, one line each (texts side by side on one graphics
// line joined by a blank). A graphics text counts only while its pixels stand as drawn: one
// drawn over, erased or cleared away is gone.
std::string ScreenTextForReaders();

}  // namespace platform
