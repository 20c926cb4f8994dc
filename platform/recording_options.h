// A game's command line: --record FILE keeps the run, --play FILE shows a recording again.
#pragma once

#include <string_view>

namespace platform {

// Takes the options of `program`'s command line, after its backend is installed:
//   --record FILE   the run is recorded into FILE
//   --play FILE     FILE is shown at its recorded pace; Esc stops watching. It runs in a
//                   folder of its own, which goes with the program: the player's own files
//                   are never touched.
//   --help          says so and ends the program
// Anything else, or a FILE that cannot be used, ends the program with a message and exit code 2.
void TakeRecordingOptions(int argc, char** argv, std::string_view program);

}  // namespace platform
