// The steps both falling games take alike: the start, the menu pass, the steps after a round
// and the end.
#pragma once

#include <string>
#include <string_view>

#include "falling/high_scores.h"
#include "falling/round.h"
#include "falling/screens.h"
#include "falling/speed_check.h"
#include "falling/well.h"
#include "platform/crt.h"
#include "platform/graph.h"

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

// What the two games' menu passes differ in.
template <typename Catalogue>
struct MenuSetup {
  std::string_view menuKeys;          // the letters the task screen accepts
  void (*showCatalogue)(Catalogue&);  // the pieces at their places on the task screen
  void (*showMenuLines)();
  SpeedFileSetup speedFile;
  const RoundRules* rules;  // whose well the speed check falls in
};

// One pass through the menu, up to the speed file: the task screen until a menu key, both
// tables, the sound choice, and the speed file, whose check runs after "g" or while the file
// holds no value. `game` is the program's record: its catalogue, falling pieces, board, tables,
// directory and sound choice.
template <typename Game>
char MenuPass(Game& game, const MenuSetup<decltype(Game::catalogue)>& setup) {
  platform::ClearDevice();
  ShowTaskText();
  ClearBoard(game.board);
  setup.showCatalogue(game.catalogue);
  setup.showMenuLines();
  const char menuKey = ReadMenuKey(setup.menuKeys);
  ShowBothTables(game.scores);
  if (menuKey == 'o') game.soundOn = 0;
  if (menuKey == 'm') game.soundOn = 1;
  platform::ClearDevice();
  PrepareSpeedFile(setup.speedFile, game.directory, menuKey, game.catalogue[4], game.pieces,
                   *setup.rules->well);
  return menuKey;
}

// After a round: its last screen stands until a key and is cleared, `showCleared` shows what
// the game shows on the cleared screen (Fivefall's statistics), and the tables take the result
// on the text screen, which ends back on the graphics screen.
template <typename ShowCleared>
void FinishRound(HighScores& scores, const RoundResult& result, ShowCleared&& showCleared) {
  platform::ReadKey();
  platform::ClearDevice();
  showCleared();
  platform::RestoreCrtMode();
  UpdateTables(scores, result.score, result.lines);
}

}  // namespace falling
