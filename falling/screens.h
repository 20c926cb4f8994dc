// The screens both falling games show alike: the welcome with its credits, the task text, and
// reading the menu key.
#pragma once

#include <string_view>

namespace falling {

// `title` is the welcome line in UTF-8, as wide as the other lines.
void ShowWelcome(std::string_view title);
// The task text; the pieces and the menu lines are drawn by the caller.
void ShowTaskText();
// Waits for one of `letters` and returns it. Only those exact characters count (so no upper
// case); an extended key's scan code counts as the letter with that code.
char ReadMenuKey(std::string_view letters);

}  // namespace falling
