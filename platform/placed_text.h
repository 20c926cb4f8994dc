// Screens made of fixed lines of text: each line written in UTF-8 where it stands on the
// graphics screen, shown in code page 437.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/cp437.h"
#include "platform/graph.h"

namespace platform {

struct PlacedText {
  int x, y;  // top-left corner of the text
  std::string_view utf8;
};

// Draws every line in white (colour 15), which stays the drawing colour.
inline void ShowTexts(std::initializer_list<PlacedText> texts) {
  SetColor(15);
  for (const PlacedText& text : texts) OutTextXY(text.x, text.y, Cp437(text.utf8));
}

}  // namespace platform
