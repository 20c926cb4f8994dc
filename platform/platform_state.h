// Hooks between the platform's own modules; not for the games.
#pragma once

#include <string_view>

namespace platform::detail {

// Each module puts its state back to how a program finds it at start.
void ResetGraphicsState();
void ResetTextState();
void ResetFileState();
void ResetHeapState();
void ResetRandomState();
void ResetScreenTimeline();

// A background change for the screen timeline: each hue of a quick run gets a frame.
void NoteBackgroundHue(int hue);

// After CloseGraph text written to the screen is echoed on standard output in UTF-8.
void SetStdoutEcho(bool on);

// At the program's end: a line the echo left open is ended when standard output is a terminal.
void EndTerminalLine();

// A line on the text screen at the cursor, without the standard-output echo: for reports that
// go to standard error already.
void WriteTextLineQuietly(std::string_view cp437);

}  // namespace platform::detail
