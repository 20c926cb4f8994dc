// Quintolin's twelve five-cell pieces on the 20-pixel lattice, each in its own local frame (the
// top-left corner of its bounding box at (0, 0)). A piece's number is its colour: the screens
// find a piece by the colour under the cursor.
#pragma once

#include <array>
#include <span>

#include "shape/catalogue.h"
#include "shape/shape.h"

namespace quintolin {

// Five cells, filled as 19 x 19 squares around centres 20 pixels apart.
using Shape = shape::Shape<5, 9>;

constexpr int kPieceCount = 12;
constexpr int kLattice = 20;

using Catalogue = shape::Catalogue<Shape, kPieceCount>;

// Outlines in the order their vertices are pushed.
extern const std::array<shape::PieceRow<5>, kPieceCount> kPieceRows;
// Where piece n's local origin stands on the choice and play screens: kDisplayOffsets[n - 1].
extern const std::array<shape::DisplayOffset, kPieceCount> kDisplayOffsets;

// Every call makes new vertices; the old ones are abandoned to the board cycle's release.
inline void BuildCatalogue(Catalogue& cat) {
  shape::BuildCatalogue(cat, std::span(kPieceRows), shape::OutlineOrder::kPushOrder);
}
// Moves every piece to its place on the screen, where it stays for the board cycle.
inline void PlacePieces(Catalogue& cat) {
  shape::MoveCatalogue(cat, std::span(kDisplayOffsets));
}
// Fills the cells of pieces first..last in their colours; the drawing colour is 15 afterwards.
inline void DrawCatalogue(const Catalogue& cat, int first, int last) {
  shape::DrawCatalogue(cat, first, last);
}

}  // namespace quintolin
