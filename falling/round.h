// One falling game from the first piece to game over, shared by Sixfall and Fivefall. What
// differs between the two games comes in as a RoundRules descriptor; everything else (the fall
// steps, the keys polled between them, the drop, settling and scoring) is the same code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "falling/action_keys.h"
#include "falling/falling_pieces.h"
#include "falling/timing.h"
#include "falling/well.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/heap.h"
#include "platform/system.h"
#include "shape/shape.h"

namespace falling {

// What makes a round a Sixfall or a Fivefall round. The well named here is the game's only
// well: the program's Board and the speed check take it from here too.
struct RoundRules {
  const WellGeometry* well;
  int spawnDx, spawnDy;  // where a catalogue piece enters the well
  int32_t pointsPerRow;  // for every cleared row
  int gameOverPivotY;    // a piece settling with its pivot above this line ends the game
  void (*showLegend)(const ActionKeys& keys);  // the key line at the top of the screen
  int (*pieceColor)(int pieceNumber);
};

struct RoundResult {
  int32_t score = 0;
  int16_t lines = 0;
};

// Plays one game on the cleared graphics screen and leaves its last screen standing.
// `catalogue[n]` is piece n; entry 0 is not used, and pieces are dealt as Random(size - 1) + 1.
// The caller has emptied `board` and took `mark` after the catalogue was built: everything
// allocated for a piece's copies goes back to it once the piece has settled. `pieceCount[n]`
// counts how often piece n was dealt; it is set to 0 when the round starts and may be empty for
// a game that does not count.
template <typename S>
RoundResult PlayRound(const RoundRules& rules, const ActionKeys& keys, std::span<const S> catalogue,
                      FallingPieces<S>& pieces, Board& board, platform::HeapMark mark, int soundOn,
                      double calibrationTime, std::span<int16_t> pieceCount = {});

// The wait after a fall step at `score`: it shortens as the score grows. Past 86000 points the
// factor turns negative, which ScaledWait turns into no wait at all.
inline uint16_t StepDelay(double timeScale, int32_t score) {
  return ScaledWait(timeScale, 600 - score / 100 + score / 330);
}

// The lines box shows the same for many pieces: while nothing has been drawn into it since it
// showed this count, drawing it again would change no pixel, and it is passed over.
inline void ShowScoreBoxes(const RoundResult& result) {
  static int linesShown = -1;
  const bool linesStand =
      result.lines == linesShown && platform::detail::BoxUntouched(28, 160, 166, 180);
  platform::SetFillStyle(platform::kSolidFill, 15);
  platform::Bar(28, 146, 160, 160);
  if (!linesStand) platform::Bar(28, 166, 160, 180);
  platform::SetColor(0);
  platform::OutTextXY(30, 150, "Score:" + std::to_string(result.score));
  if (!linesStand) {
    platform::OutTextXY(30, 170, "Lines:" + std::to_string(result.lines));
    platform::detail::WatchBox(28, 160, 166, 180);
    linesShown = result.lines;
  }
}

inline bool IsActionKey(const ActionKeys& keys, uint8_t key) {
  return key == keys.left || key == keys.right || key == keys.drop || key == keys.mirror ||
         key == keys.rotate || key == keys.giveUp;
}

namespace round_detail {

// Lets `trialPiece` fall while it fits, with the rising tone, and settles `currentPiece` at the
// first place that did not fit. Returns the drop points, negative for drops under 60 pixels.
template <typename S>
int32_t Drop(FallingPieces<S>& pieces, int soundOn, double timeScale) {
  int hertz = pieces.trialPiece.pivot.y + 60;
  const int start = hertz;
  // Only the cells are probed on the way down, and all at once: nothing is drawn while the
  // piece falls. The outline follows once the piece has landed.
  const uint16_t stepWait = ScaledWait(timeScale, 20);
  const int steps = FreeFallSteps(pieces.trialPiece);
  const int fallen = steps * kFallStep;
  shape::MoveCells(pieces.trialPiece, 0, fallen);
  for (int step = 0; step < steps; ++step) {
    platform::Sound(static_cast<uint16_t>(soundOn * hertz));
    platform::Delay(stepWait);
    hertz += 20;
  }
  shape::FollowCells(pieces.trialPiece, 0, fallen);
  platform::NoSound();
  shape::CopyShape(pieces.currentPiece, pieces.trialPiece);
  shape::FillCells(pieces.currentPiece);
  shape::TouchUpAbove(pieces.currentPiece);
  return (pieces.currentPiece.pivot.y - start) / 2;
}

// Tries the key's actions on a copy of the piece and keeps the copy only where it fits. Each
// action is tested by itself, so a key that Fivefall's player gave two actions does both.
// Returns true when the piece has landed (a drop).
template <typename S>
bool TryKeyAction(const ActionKeys& keys, uint8_t key, FallingPieces<S>& pieces, int color,
                  bool& steered, RoundResult& result, int soundOn, double timeScale) {
  shape::EraseOutline(pieces.currentPiece);
  platform::SetColor(color);
  shape::CopyShape(pieces.trialPiece, pieces.currentPiece);
  steered = true;
  bool landed = false;
  if (key == keys.left) shape::MoveShape(pieces.trialPiece, -kCellStep, 0);
  if (key == keys.right) shape::MoveShape(pieces.trialPiece, kCellStep, 0);
  if (key == keys.mirror) shape::MirrorShape(pieces.trialPiece);
  if (key == keys.rotate) shape::RotateShape(pieces.trialPiece);
  if (key == keys.drop) {
    steered = false;  // a dropped piece settles without the steering tone
    result.score += Drop(pieces, soundOn, timeScale);
    landed = true;
  }
  // Refused silently: the piece keeps its place.
  if (CellsFreeOnScreen(pieces.trialPiece)) {
    shape::CopyShape(pieces.currentPiece, pieces.trialPiece);
  }
  return landed;
}

// Fills, stores and scores the settled piece, clears full rows and gives back the piece's
// outline storage.
template <typename S>
void Settle(const RoundRules& rules, FallingPieces<S>& pieces, Board& board, bool steered,
            RoundResult& result, platform::HeapMark mark, int soundOn, double calibrationTime,
            double timeScale) {
  shape::FillCells(pieces.currentPiece);
  result.score += 40;
  StorePiece(board, pieces.currentPiece);
  RepaintCellLines(board);
  if (steered) platform::Sound(static_cast<uint16_t>(soundOn * 440));
  platform::Delay(ScaledWait(timeScale, 40));
  platform::NoSound();
  const int rows = ClearFullRows(board, calibrationTime, soundOn);
  result.score += rules.pointsPerRow * rows;
  result.lines = static_cast<int16_t>(result.lines + rows);
  platform::Release(mark);
}

}  // namespace round_detail

template <typename S>
RoundResult PlayRound(const RoundRules& rules, const ActionKeys& keys, std::span<const S> catalogue,
                      FallingPieces<S>& pieces, Board& board, platform::HeapMark mark, int soundOn,
                      double calibrationTime, std::span<int16_t> pieceCount) {
  // A calibration of 0, below 0 or not a number paces the game as a sound machine would; see
  // TimeScale. Every wait also goes through ScaledWait, which never waits below 0 or for
  // minutes.
  const double timeScale = TimeScale(calibrationTime);
  const auto pieceKinds = static_cast<uint32_t>(catalogue.size() - 1);
  RoundResult result;
  for (int16_t& count : pieceCount) count = 0;
  for (;;) {
    rules.showLegend(keys);
    ShowScoreBoxes(result);
    platform::SetFillStyle(platform::kSolidFill, 7);
    DrawWellWalls(*rules.well);

    pieces.pieceNumber = static_cast<uint8_t>(platform::Random(pieceKinds) + 1);
    if (pieces.pieceNumber < pieceCount.size()) ++pieceCount[pieces.pieceNumber];
    shape::CopyShape(pieces.currentPiece, catalogue[pieces.pieceNumber]);
    shape::MoveShape(pieces.currentPiece, rules.spawnDx, rules.spawnDy);
    // The start place is not examined and not drawn: the first fall step shows the piece.
    const int color = rules.pieceColor(pieces.pieceNumber);
    platform::SetColor(color);
    bool steered = false;

    // Only a give-up key that was read ends the game this way; a piece that lands by itself
    // never does, whichever keys the player chose.
    bool gaveUp = false;
    for (;;) {
      bool landed = false;
      // Keys are looked at only between fall steps, never during a wait.
      while (!platform::KeyPressed() && !landed) {
        if (FallStep(pieces, color)) {
          platform::Delay(StepDelay(timeScale, result.score));
        } else {
          platform::SetColor(color);
          landed = true;
        }
      }
      if (landed) {
        // The refused step is the row the piece rests on.
        shape::CopyShape(pieces.currentPiece, pieces.trialPiece);
        break;
      }
      const uint8_t key = platform::ReadKey();
      // Also the 0 of an extended key: its scan code follows and is tested next.
      if (!IsActionKey(keys, key)) continue;
      const bool dropped =
          round_detail::TryKeyAction(keys, key, pieces, color, steered, result, soundOn, timeScale);
      gaveUp = key == keys.giveUp;
      if (dropped || gaveUp) break;
      // Not redrawn here: the next fall step shows it, unless more keys are waiting.
      platform::SetColor(color);
    }

    round_detail::Settle(rules, pieces, board, steered, result, mark, soundOn, calibrationTime,
                         timeScale);
    if (gaveUp || pieces.currentPiece.pivot.y < rules.gameOverPivotY) return result;
  }
}

}  // namespace falling
