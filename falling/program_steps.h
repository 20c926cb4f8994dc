// The steps with which both falling games start and end.
#pragma once

#include <string>
#include <string_view>

#include "falling/high_scores.h"

namespace falling {

// Clears the text screen, sets today's table to the default, opens the graphics screen, shows
// the welcome with `title` (UTF-8) and seeds the random generator.
void OpenWelcome(HighScores& scores, std::string_view title);
// After the program has built its catalogue: waits for a key on the welcome screen, seeds the
// random generator again, clears the screen and loads the all-time table from `scoreFile` in
// the current directory. Returns that directory, from which every data file's path is formed.
std::string LeaveWelcome(HighScores& scores, std::string_view scoreFile);
// Closes the graphics screen and says goodbye on the text screen.
void SayGoodbye();

}  // namespace falling
