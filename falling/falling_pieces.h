// The working shapes of a falling game and the fall step that both the round and the speed
// check take: the check only calibrates the game's pace when it does the same work per step.
#pragma once

#include <cstdint>

#include "platform/graph.h"
#include "shape/shape.h"

namespace falling {

constexpr int kFallStep = 7;  // pixels, half a cell
constexpr int kCellStep = 14;

// They belong to the program, not to one round: the speed check falls with them too and reads
// the number of the piece dealt last.
template <typename S>
struct FallingPieces {
  S currentPiece;
  S trialPiece;
  uint8_t pieceNumber = 0;  // 0 until the first piece of the run is dealt
};

// Tries the current piece one half cell lower. Where it fits, the piece moves there and its
// outline is drawn in `outlineColor` (mending a settled cell line the erasing cut); the caller
// then waits. Where it does not fit, the piece stays, erased, and false is returned; the refused
// place stays in the trial piece.
template <typename S>
bool FallStep(FallingPieces<S>& pieces, int outlineColor) {
  shape::EraseOutline(pieces.currentPiece);
  shape::CopyShape(pieces.trialPiece, pieces.currentPiece);
  shape::MoveShape(pieces.trialPiece, 0, kFallStep);
  if (!shape::CellsFree(pieces.trialPiece, 0)) return false;
  shape::CopyShape(pieces.currentPiece, pieces.trialPiece);
  platform::SetColor(outlineColor);
  shape::DrawOutline(pieces.currentPiece);
  shape::TouchUpAbove(pieces.currentPiece);
  return true;
}

}  // namespace falling
