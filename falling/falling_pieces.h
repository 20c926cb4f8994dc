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

// The falling games' probe. The screen reads as background beyond its edges, so a piece that
// slid over a wall top (above the walls the pixels allow it) would find no floor beside or
// below the screen and fall until its coordinates wrap. Out there a place is taken, as by a
// wall: every cell's square must lie on the screen at the sides, and at the bottom a fall step
// short of the edge, since a piece settles at the first place refused, one step below the last
// free one. So a piece never leaves the screen. Above the top a place stays free: pieces enter
// and turn at the top of the well and fall back into view.
template <typename S>
bool CellsFreeOnScreen(const S& s) {
  constexpr int h = S::kCellHalfSize;
  const auto onScreen = [](const shape::Point& cell) {
    return cell.x - h >= 0 && cell.x + h < platform::kScreenWidth &&
           cell.y + h + kFallStep < platform::kScreenHeight;
  };
  // With a screen open, reading has no effect: each cell is looked at once, where it lies and
  // what it covers. Without one, a place off the screen is refused before the reading that
  // ends the program.
  const uint8_t* const pixels = platform::detail::openScreenPixels;
  if (pixels != nullptr) {
    for (const shape::Point& cell : s.cells) {
      if (!onScreen(cell) || !shape::CellFree(cell, pixels, 0)) return false;
    }
    return true;
  }
  for (const shape::Point& cell : s.cells) {
    if (!onScreen(cell)) return false;
  }
  return shape::CellsFree(s, 0);
}

// Tries the current piece one half cell lower. Where it fits, the piece moves there and its
// outline is drawn in `outlineColor` (mending a settled cell line the erasing cut); the caller
// then waits. Where it does not fit, the piece stays, erased, and false is returned; the refused
// place stays in the trial piece.
template <typename S>
bool FallStep(FallingPieces<S>& pieces, int outlineColor) {
  shape::EraseOutline(pieces.currentPiece);
  shape::CopyShape(pieces.trialPiece, pieces.currentPiece);
  shape::MoveShape(pieces.trialPiece, 0, kFallStep);
  if (!CellsFreeOnScreen(pieces.trialPiece)) return false;
  shape::CopyShape(pieces.currentPiece, pieces.trialPiece);
  platform::SetColor(outlineColor);
  shape::DrawOutline(pieces.currentPiece);
  shape::TouchUpAbove(pieces.currentPiece);
  return true;
}

}  // namespace falling
