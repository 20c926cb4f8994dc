// The browser: the screen on the page's canvas, the keyboard's events, the speaker through Web
// Audio and the files in the browser's storage. Built with Emscripten; the waits hand control
// back to the browser (Asyncify), so the page stays alive while a program waits.
#pragma once

namespace platform {

// Runs `program` in the page and ends with its exit code, once this tab has the game's files
// (one tab at a time). The files it keeps in its current directory live in the browser's
// storage under `game`, one store per game, loaded before the program first uses them and
// written back whenever one of them is closed after writing, renamed or removed.
[[noreturn]] void RunInPage(const char* game, int (*program)());

}  // namespace platform
