// Hooks between the platform's own modules; not for the games.
#pragma once

#include <string_view>

#include "platform/system.h"

namespace platform::detail {

// Each module puts its state back to how a program finds it at start.
void ResetGraphicsState();
void ResetTextState();
void ResetFileState();
void ResetHeapState();
void ResetRandomState();
void ResetScreenTimeline();
// A fresh loop: empty key queue, no hold, a frame schedule on the installed backend's clock.
void ResetLoop();

// The time of day as the program sees it: the backend's, without the time it was held.
TimeOfDay ProgramTimeOfDay();

// The shared loop's ReadKey, KeyPressed and Delay (platform/event_loop.cpp), which the
// operations of crt.h reach through the recording layer.
uint8_t LoopReadKey();
bool LoopKeyPressed();
void LoopDelay(uint16_t milliseconds);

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
