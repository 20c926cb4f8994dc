// Sixfall's 34 pieces of six cells, built once at program start in each piece's local frame
// (top-left corner of its bounding box at (0, 0), 14-pixel lattice).
#pragma once

#include <array>

#include "shape/shape.h"

namespace sixfall {

using Shape = shape::Shape<6>;

constexpr int kPieceCount = 34;

// Pieces are numbered 1..34 as on the task screen and in the dealing; entry 0 is unused and
// stays an empty shape.
using Catalogue = std::array<Shape, kPieceCount + 1>;

// The colour number piece n falls and settles in: n, except that 16 and 32 would show as the
// background colour 0 and take n - n div 3 (11 and 22) instead.
int PieceColor(int n);

void BuildCatalogue(Catalogue& cat);
// Fills the cells of pieces first..last in their colours; the drawing colour is 15 afterwards.
void DrawCatalogue(const Catalogue& cat, int first, int last);
// All 34 pieces at their places on the task screen; the catalogue ends as it began.
void ShowCatalogue(Catalogue& cat);

struct DisplayOffset {
  int dx, dy;
};
// Where piece n's local origin stands on the task screen: kDisplayOffsets[n - 1].
extern const std::array<DisplayOffset, kPieceCount> kDisplayOffsets;

}  // namespace sixfall
