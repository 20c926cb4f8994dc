// Quintolin from the welcome screen to the farewell line.
#pragma once

namespace quintolin {

// Runs the whole program on the installed backend; returns its exit code.
int RunQuintolin();

}  // namespace quintolin
