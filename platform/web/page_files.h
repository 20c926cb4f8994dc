// The data files a game's page lets its player read in (under "Dateien"): the program's own,
// by the name it opens each with and its size. web/game.js takes them from WebOwnFiles.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace platform {

struct PageFile {
  std::string_view openedAs;  // as the program opens it: "\\sixsc"
  size_t bytes;
};

void SetPageFiles(std::initializer_list<PageFile> files);

}  // namespace platform
