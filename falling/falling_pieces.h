// The working shapes of a falling game and the fall step that both the round and the speed
// check take: the check only calibrates the game's pace when it does the same work per step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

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
bool CellOnScreen(const shape::Point& cell) {
  constexpr int h = S::kCellHalfSize;
  return cell.x - h >= 0 && cell.x + h < platform::kScreenWidth &&
         cell.y + h + kFallStep < platform::kScreenHeight;
}

template <typename S>
bool CellsFreeOnScreen(const S& s) {
  const auto onScreen = CellOnScreen<S>;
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

// The steps, up to `most`, that the cell at `at` (on the screen, not above it) falls freely: the
// probe of shape::CellFree at each. The columns the probe reads stay where they are, and only
// the screen's bottom ends the steps on it, so the pixels are read without a look at the
// bounds at every step.
template <typename S>
int FreeStepsOnScreen(shape::Point at, const uint8_t* pixels, int most) {
  constexpr int kWidth = platform::kScreenWidth;
  // The lowest centre on the screen for CellOnScreen, and for reading the probe's pixels.
  constexpr int kLowest = std::min(platform::kScreenHeight - 1 - S::kCellHalfSize - kFallStep,
                                   platform::kScreenHeight - 10);
  if (!shape::ProbeOnScreen(at.x, at.y) || at.y > kLowest) {
    int free = 0;
    while (free < most && CellOnScreen<S>(at) && shape::CellFree(at, pixels, 0)) {
      shape::MovePoint(at, 0, kFallStep);
      ++free;
    }
    return free;
  }
  const int onScreen = (kLowest - at.y) / kFallStep + 1;
  const int limit = std::min(most, onScreen);
  const uint8_t* centre = pixels + at.y * kWidth + at.x;
  int free = 0;
  while (free < limit && shape::ProbeShows(centre, 0)) {
    centre += kFallStep * kWidth;
    ++free;
  }
  return free;
}

// How many fall steps in a row the piece fits, each one lower than the one before: the probe of
// every step until the first refused one. Nothing is drawn between the steps of a drop, so
// each cell is followed down by itself, and only as far as the other cells went. A cell with
// another of the piece right below it (a cell's height lower) looks two steps later at what
// that one looked at: only its first two steps are its own.
template <typename S>
int FreeFallSteps(const S& s) {
  const uint8_t* const pixels = platform::detail::openScreenPixels;
  if (pixels == nullptr) {
    // Without a screen the first reading ends the program.
    S moved = s;
    int steps = 0;
    while (CellsFreeOnScreen(moved)) {
      shape::MoveCells(moved, 0, kFallStep);
      ++steps;
    }
    return steps;
  }
  // The bottom of the screen stops every cell (see CellsFreeOnScreen).
  int steps = std::numeric_limits<int>::max();
  const auto cellBelow = [&s](const shape::Point& cell) {
    for (const shape::Point& other : s.cells) {
      if (other.x == cell.x && other.y == cell.y + kCellStep) return true;
    }
    return false;
  };
  for (const shape::Point& cell : s.cells) {
    const int ownSteps = cellBelow(cell) ? std::min(steps, 2) : steps;
    shape::Point at = cell;
    int free = 0;
    // Above the screen's top, one step at a time.
    while (free < ownSteps && at.y < 0 && CellOnScreen<S>(at) && shape::CellFree(at, pixels, 0)) {
      shape::MovePoint(at, 0, kFallStep);
      ++free;
    }
    if (free < ownSteps && at.y >= 0 && CellOnScreen<S>(at)) {
      free += FreeStepsOnScreen<S>(at, pixels, ownSteps - free);
    }
    if (free < ownSteps) steps = free;
  }
  return steps;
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
