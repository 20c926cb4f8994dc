// Fivefall's twelve pieces of five cells, built once at program start in each piece's local
// frame (top-left corner of its bounding box at (0, 0), 14-pixel lattice). Piece n is drawn in
// colour n.
#pragma once

#include <array>

#include "shape/catalogue.h"
#include "shape/shape.h"

namespace fivefall {

using Shape = shape::Shape<5>;

constexpr int kPieceCount = 12;

using Catalogue = shape::Catalogue<Shape, kPieceCount>;

extern const std::array<shape::PieceRow<5>, kPieceCount> kPieceRows;
// Where piece n's local origin stands on the task and statistics screens: kDisplayOffsets[n - 1].
extern const std::array<shape::DisplayOffset, kPieceCount> kDisplayOffsets;

inline void BuildCatalogue(Catalogue& cat) {
  shape::BuildCatalogue(cat, std::span(kPieceRows), shape::OutlineOrder::kHeadToTail);
}
// Fills the cells of pieces first..last, piece n in colour n; the drawing colour is 15 afterwards.
inline void DrawCatalogue(const Catalogue& cat, int first, int last) {
  shape::DrawCatalogue(cat, first, last);
}
// All twelve pieces at their places on the screen; the catalogue ends as it began.
inline void ShowCatalogue(Catalogue& cat) {
  shape::ShowCatalogue(cat, std::span(kDisplayOffsets));
}

}  // namespace fivefall
