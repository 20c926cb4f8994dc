// Fivefall from the welcome screen to the farewell line.
#pragma once

namespace fivefall {

// Runs the whole program on the installed backend; returns its exit code.
int RunFivefall();

}  // namespace fivefall
