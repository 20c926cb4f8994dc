// A window whose X display goes away (the server ends, a remote session closes) ends the
// program as closing the window does. Left to Xlib, the program would end from within the
// broken call, and its exit handlers would wait for the dead server forever.
#pragma once

#include <SDL.h>

namespace platform {

// From now on a broken connection to the X display, found by the thread that made `window`,
// ends the program with Halt(0). Windows of other video drivers are left alone.
void EndWhenDisplayLost(SDL_Window* window);

// Whether the display has been lost. Nothing of SDL's video may be used any more then: closing
// the window or the video subsystem waits for an answer of the server that never comes.
bool DisplayLost();

}  // namespace platform
