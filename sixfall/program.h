// Sixfall from the welcome screen to the farewell line.
#pragma once

namespace sixfall {

// Runs the whole program on the installed backend; returns its exit code.
int RunSixfall();

}  // namespace sixfall
