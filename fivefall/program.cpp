/*
 * Runs the game as a loop of menu passes and rounds over one Fivefall object, which holds the
 * state that outlasts a round. StartUp has to come first: it builds the catalogue and yields the
 * directory the later file steps use. Each menu pass then loads the calibration time and the keys
 * afresh, PlayRound takes both, and its result goes on to the high scores and the statistics
 * screen.
 */
#include "fivefall/program.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "falling/high_scores.h"
#include "falling/program_steps.h"
#include "falling/round.h"
#include "falling/speed_check.h"
#include "falling/well.h"
#include "fivefall/catalogue.h"
#include "fivefall/keys.h"
#include "fivefall/round_rules.h"
#include "fivefall/statistics.h"
#include "platform/heap.h"
#include "platform/placed_text.h"

namespace fivefall {

namespace {

constexpr falling::SpeedFileSetup kSpeedFile = {kSpeedFileName, "Fivefall prüft das System"};

void ShowMenuLines() {
  platform::ShowTexts({
      {165, 350, "    weiter (m)it oder (o)hne Sound"},
      {120, 365, "(g)eschwindigkeitsprüfung oder (t)astenbelegung ändern"},
      {165, 380, "            oder (e)nde"},
  });
}

// The letters in menuKeys are those ShowMenuLines puts in parentheses. RunFivefall tests for e, g
// and t, and KeyFileStep for t, so changing a letter means changing it in each of these places.
constexpr falling::MenuSetup<Catalogue> kMenu = {
    .menuKeys = "egmot",
    .showCatalogue = ShowCatalogue,
    .showMenuLines = ShowMenuLines,
    .speedFile = kSpeedFile,
    .rules = &kFivefallRules,
};

// Everything the program keeps for the whole run.
struct Fivefall {
  Catalogue catalogue;
  falling::FallingPieces<Shape> pieces;
  falling::Board board{kFivefallRules.well};
  falling::HighScores scores;
  KeyTable keys = kDefaultKeys;
  std::array<int16_t, kPieceCount + 1> pieceCount{};  // [n] for piece n; [0] unused
  std::string directory;
  int soundOn = 0;
  double calibrationTime = 0;
};

void StartUp(Fivefall& game) {
  falling::OpenWelcome(game.scores, "       Willkommen zu Fivefall           ");
  game.keys = kDefaultKeys;
  BuildCatalogue(game.catalogue);
  game.directory = falling::LeaveWelcome(game.scores, kScoreFileName);
}

// One pass through the menu: the task screen, the tables, the speed file and the key file.
char MenuPass(Fivefall& game) {
  const char menuKey = falling::MenuPass(game, kMenu);
  game.calibrationTime = falling::LoadCalibrationTime(kSpeedFile, game.directory);
  // Runs whatever the menu key was, even e, because the caller looks at the key only afterwards.
  // Only t opens the dialog, but the table is reloaded on each pass.
  KeyFileStep(game.keys, game.directory, menuKey);
  return menuKey;
}

}  // namespace

int RunFivefall() {
  Fivefall game;
  StartUp(game);
  for (;;) {
    // The catalogue's outlines lie below this mark; every settled piece goes back to it.
    const platform::HeapMark mark = platform::Mark();
    char menuKey;
    // After g or t the menu comes up again, e ends the program, and m or o goes on to a round.
    do {
      menuKey = MenuPass(game);
    } while (menuKey == 'g' || menuKey == 't');
    if (menuKey == 'e') break;

    const falling::RoundResult result = falling::PlayRound(
        kFivefallRules, game.keys, std::span<const Shape>(game.catalogue), game.pieces, game.board,
        mark, game.soundOn, game.calibrationTime, std::span<int16_t>(game.pieceCount));
    falling::FinishRound(game.scores, result, [&game, &result] {
      ShowStatistics(game.catalogue, game.pieceCount, result.score, result.lines);
    });
  }
  falling::SayGoodbye();
  return 0;
}

}  // namespace fivefall
