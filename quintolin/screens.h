// Quintolin's fixed texts: the welcome, the task, the choice lines and the help line of play.
#pragma once

namespace quintolin {

void ShowWelcome();
void ShowTask();
void ShowChoiceLines();
// In the current colour, which is always 15 when the line is drawn.
void ShowHelpLine();

}  // namespace quintolin
