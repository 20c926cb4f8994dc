// Sixfall's 34 pieces of six cells, built once at program start in each piece's local frame
// (top-left corner of its bounding box at (0, 0), 14-pixel lattice).
#pragma once

#include <array>

#include "shape/catalogue.h"
#include "shape/shape.h"

namespace sixfall {

using Shape = shape::Shape<6>;

constexpr int kPieceCount = 34;

using Catalogue = shape::Catalogue<Shape, kPieceCount>;

extern const std::array<shape::PieceRow<6>, kPieceCount> kPieceRows;
// Where piece n's local origin stands on the task screen: kDisplayOffsets[n - 1].
extern const std::array<shape::DisplayOffset, kPieceCount> kDisplayOffsets;

// The colour number piece n falls and settles in: n, except that 16 and 32 would show as the
// background colour 0 and take n - n div 3 (11 and 22) instead.
int PieceColor(int n);

inline void BuildCatalogue(Catalogue& cat) {
  shape::BuildCatalogue(cat, std::span(kPieceRows), shape::OutlineOrder::kHeadToTail);
}
// Fills the cells of pieces first..last in their colours; the drawing colour is 15 afterwards.
inline void DrawCatalogue(const Catalogue& cat, int first, int last) {
  shape::DrawCatalogue(cat, first, last, PieceColor);
}
// All 34 pieces at their places on the task screen; the catalogue ends as it began.
inline void ShowCatalogue(Catalogue& cat) {
  shape::ShowCatalogue(cat, std::span(kDisplayOffsets), PieceColor);
}

}  // namespace sixfall
