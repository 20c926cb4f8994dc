// Sixfall's fixed screens: the welcome, the task with its menu, and the key legend of a game.
#pragma once

namespace sixfall {

void ShowWelcome();
// The task text and the menu lines; the pieces are drawn between them by the caller.
void ShowTaskText();
void ShowMenuLines();
// Waits for one of the menu letters "e", "g", "m", "o" and returns it. Only lower case counts;
// an extended key's scan code counts as the letter with that code.
char ReadMenuKey();
void ShowHelpLine();

}  // namespace sixfall
