// Sixfall from the welcome screen to the farewell line.
#pragma once

#include <string_view>

namespace sixfall {

// The data files in the current directory, by the names the program opens them with.
inline constexpr std::string_view kScoreFileName = "\\sixsc";
inline constexpr std::string_view kSpeedFileName = "\\sixsped";

// Runs the whole program on the installed backend; returns its exit code.
int RunSixfall();

}  // namespace sixfall
