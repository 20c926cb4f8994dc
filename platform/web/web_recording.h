// Recordings in the page: every run is recorded, for the page to offer once the program has
// ended; a recording the player chose on the page is watched instead (web/recording.js).
#pragma once

namespace platform {

// After the backend is installed and the game's folder is mounted: plays the recording the page
// holds, in a folder of its own so that the stored files stay as they are, or records the run.
void RecordOrWatchInPage(const char* game);

}  // namespace platform
