// Fivefall from the welcome screen to the farewell line.
#pragma once

#include <string_view>

namespace fivefall {

// The data files in the current directory besides the key file (keys.h), by the names the
// program opens them with.
inline constexpr std::string_view kScoreFileName = "\\highsc";
inline constexpr std::string_view kSpeedFileName = "\\speed";

// Runs the whole program on the installed backend; returns its exit code.
int RunFivefall();

}  // namespace fivefall
