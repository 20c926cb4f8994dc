// Screens made of fixed lines of text: each line written in UTF-8 where it stands on the
// graphics screen, shown in code page 437.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/graph.h"

namespace platform {

struct PlacedText {
  int x, y;  // top-left corner of the text
  std::string_view utf8;
};

namespace detail {

// A screen's lines come back at every game: each is converted once and kept by its text, until
// another text takes its place. Valid until the next call.
inline const std::string& KeptCp437(std::string_view utf8) {
  struct Kept {
    std::string utf8;
    std::string cp437;
  };
  static std::array<Kept, 64> kept;
  Kept& entry = kept[std::hash<std::string_view>{}(utf8) % kept.size()];
  if (entry.utf8 != utf8) {
    entry.utf8.assign(utf8);
    entry.cp437 = Cp437(utf8);
  }
  return entry.cp437;
}

}  // namespace detail

// Draws every line in white (colour 15), which stays the drawing colour.
inline void ShowTexts(std::initializer_list<PlacedText> texts) {
  SetColor(15);
  for (const PlacedText& text : texts) OutTextXY(text.x, text.y, detail::KeptCp437(text.utf8));
}

}  // namespace platform
