/*
 * Runs the game from the welcome screen to the farewell: one start-up, then a loop of menu,
 * calibration time and round until the menu returns 'e'. A single Sixfall object is handed through
 * these steps, so the catalogue and scores outlast each round. Start-up has to come first, because
 * the heap mark taken in the loop must lie above the catalogue's outlines.
 */
#include "sixfall/program.h"

#include <span>
#include <string>

#include "falling/high_scores.h"
#include "falling/program_steps.h"
#include "falling/round.h"
#include "falling/speed_check.h"
#include "falling/well.h"
#include "platform/heap.h"
#include "sixfall/catalogue.h"
#include "sixfall/round_rules.h"
#include "sixfall/screens.h"

namespace sixfall {

namespace {

constexpr falling::SpeedFileSetup kSpeedFile = {kSpeedFileName, "Sixfall prüft das System"};
constexpr falling::MenuSetup<Catalogue> kMenu = {
    .menuKeys = "egmo",
    .showCatalogue = ShowCatalogue,
    .showMenuLines = ShowMenuLines,
    .speedFile = kSpeedFile,
    .rules = &kSixfallRules,
};

// Everything the program keeps for the whole run.
struct Sixfall {
  Catalogue catalogue;
  falling::FallingPieces<Shape> pieces;
  falling::Board board{kSixfallRules.well};
  falling::HighScores scores;
  std::string directory;
  int soundOn = 0;
  double calibrationTime = 0;
};

void StartUp(Sixfall& game) {
  falling::OpenWelcome(game.scores, "       Willkommen zu Sixfall,           ");
  BuildCatalogue(game.catalogue);
  game.directory = falling::LeaveWelcome(game.scores, kScoreFileName);
}

}  // namespace

int RunSixfall() {
  Sixfall game;
  StartUp(game);
  for (;;) {
    // The catalogue's outlines lie below this mark; every settled piece goes back to it.
    const platform::HeapMark mark = platform::Mark();
    char menuKey;
    do {
      // 'g' runs another menu pass under the same heap mark; another key ends this loop.
      menuKey = falling::MenuPass(game, kMenu);
    } while (menuKey == 'g');
    // Comes before the test for 'e', so the time is loaded even when no round follows.
    game.calibrationTime = falling::LoadCalibrationTime(kSpeedFile, game.directory);
    if (menuKey == 'e') break;

    const falling::RoundResult result =
        falling::PlayRound(kSixfallRules, kSixfallKeys, std::span<const Shape>(game.catalogue),
                           game.pieces, game.board, mark, game.soundOn, game.calibrationTime);
    falling::FinishRound(game.scores, result, [] {});
  }
  falling::SayGoodbye();
  return 0;
}

}  // namespace sixfall
