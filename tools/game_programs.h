// The three programs as the tools run them against the headless backend: the name replay knows
// each by, its entry, the data files it keeps in its directory and the keys that drive it.
#pragma once

#include <cstdint>
#include <string_view>

#include "fivefall/keys.h"
#include "fivefall/program.h"
#include "quintolin/program.h"
#include "sixfall/program.h"

namespace tools {

struct GameProgram {
  std::string_view name;  // as replay names it
  int (*run)();
  uint32_t pieceKinds;  // Random's range when a piece is dealt; 0: the program draws none
  std::string_view speedFile, scoreFile, keyFile;  // empty where the program keeps none
  std::string_view keys;                           // characters that do something somewhere
  char endKey;                                     // ends the program from its menu
};

// A data file's name in its directory: the name a program opens it with, without the leading
// backslash of the current directory's root.
constexpr std::string_view FileName(std::string_view openedAs) {
  return openedAs.substr(1);
}

inline constexpr GameProgram kGamePrograms[] = {
    {"sixfall", sixfall::RunSixfall, 34, FileName(sixfall::kSpeedFileName),
     FileName(sixfall::kScoreFileName), "", "mogKMsdgx", 'e'},
    {"fivefall", fivefall::RunFivefall, 12, FileName(fivefall::kSpeedFileName),
     FileName(fivefall::kScoreFileName), FileName(fivefall::kKeyFileName), "mogtKMsdgx", 'e'},
    {"quintolin", quintolin::RunQuintolin, 0, "", "", "", "dsHPKMe", 'f'},
};

// The program replay knows as `name`, or nullptr.
constexpr const GameProgram* FindGameProgram(std::string_view name) {
  for (const GameProgram& program : kGamePrograms) {
    if (program.name == name) return &program;
  }
  return nullptr;
}

}  // namespace tools
