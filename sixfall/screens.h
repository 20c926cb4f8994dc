// Sixfall's own screen lines: the menu and the key legend of a game.
#pragma once

namespace sixfall {

void ShowMenuLines();
void ShowHelpLine();

}  // namespace sixfall
