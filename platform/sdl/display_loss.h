// A window whose X display goes away (the server ends, a remote session closes) ends the
// program as closing the window does. Left to Xlib, the program would end from within the
// broken call, and its exit handlers would wait for the dead server forever.
#pragma once

#include <SDL.h>

namespace platform {

// From now on a broken connection to the X display, found by the thread that made `window`,
// ends the program with Halt(0). Windows of other video drivers are left alone.
void EndWhenDisplayLost(SDL_Window* window);

// SDL wakes its own event wait with an event sent to the window over a second connection; one
// sent just before the window goes finds none, and the error comes back while SDL closes the
// connection, where Xlib's default handler would end the program from within the teardown.
// Call before each start of SDL's video, which hands errors it does not expect to the handler
// it found and puts that one back when it ends.
void KeepLateWakeupsHarmless();

// Whether the display has been lost. Nothing of SDL's video may be used any more then: closing
// the window or the video subsystem waits for an answer of the server that never comes.
bool DisplayLost();

}  // namespace platform
