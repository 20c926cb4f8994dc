// A game's pieces as one data row each, and the catalogue built from those rows: drawing pieces
// first..last in their colours and moving the whole catalogue to its places on the screen and
// back. One set of templates for every game; each game keeps only its table of rows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/graph.h"
#include "shape/shape.h"

namespace shape {

// The longest outline of any piece here has 12 corners plus the closing repeat of the first.
constexpr int kLongestOutline = 13;

struct OutlineList {
  std::array<Point, kLongestOutline> points{};
  int count = 0;
  constexpr OutlineList(std::initializer_list<Point> list) {
    for (const Point& p : list) points[count++] = p;
  }
};

// One piece as drawn up in its table: the pattern lists the rows of its bounding box from top to
// bottom (X a cell, a dot an empty square), the cells in their index order, and the outline.
template <int CellCount>
struct PieceRow {
  int number;
  std::string_view pattern;
  Point pivot;
  Point handle;
  std::array<Point, CellCount> cells;
  OutlineList outline;
};

// How a table lists an outline: from head to tail, as the finished list reads, or in the order
// the vertices are pushed (each push goes to the front, so the list reads them backwards).
enum class OutlineOrder { kHeadToTail, kPushOrder };

// Where a piece's local origin stands on the screen.
struct DisplayOffset {
  int dx, dy;
};

// Pieces are numbered from 1 as on the screen and in the dealing; entry 0 is unused and stays an
// empty shape.
template <typename S, size_t PieceCount>
using Catalogue = std::array<S, PieceCount + 1>;

// The number of pieces a catalogue holds.
template <typename S, size_t N>
constexpr int PieceCountOf(const std::array<S, N>&) {
  return static_cast<int>(N) - 1;
}

// The colour of piece n where nothing else is said: its number.
constexpr int NumberAsColor(int n) {
  return n;
}

template <typename S, size_t N>
void BuildCatalogue(std::array<S, N>& cat, std::span<const PieceRow<S::kCellCount>> rows,
                    OutlineOrder order) {
  for (size_t n = 1; n < N; ++n) ClearOutline(cat[n]);
  for (const PieceRow<S::kCellCount>& row : rows) {
    S& piece = cat[static_cast<size_t>(row.number)];
    SetPoint(piece.pivot, row.pivot.x, row.pivot.y);
    for (size_t i = 0; i < row.cells.size(); ++i) {
      SetPoint(piece.cells[i], row.cells[i].x, row.cells[i].y);
    }
    SetPoint(piece.handle, row.handle.x, row.handle.y);
    const int count = row.outline.count;
    for (int k = 0; k < count; ++k) {
      const Point& p = row.outline.points[order == OutlineOrder::kPushOrder ? k : count - 1 - k];
      PushVertex(piece, p.x, p.y);
    }
  }
}

// Fills the cells of pieces first..last, piece n in colour `colorOf(n)`; the drawing colour is 15
// afterwards and the fill setting stays at the last piece's colour. Numbers outside the
// catalogue are simply not there to draw.
template <typename S, size_t N>
void DrawCatalogue(const std::array<S, N>& cat, int first, int last,
                   int (*colorOf)(int) = NumberAsColor) {
  for (int n = std::max(first, 1); n <= std::min(last, PieceCountOf(cat)); ++n) {
    platform::SetColor(colorOf(n));
    FillCells(cat[static_cast<size_t>(n)]);
  }
  platform::SetColor(15);
}

// Moves piece n by offsets[n - 1], or back by its negative when `direction` is -1.
template <typename S, size_t N>
void MoveCatalogue(std::array<S, N>& cat, std::span<const DisplayOffset> offsets,
                   int direction = 1) {
  for (size_t n = 1; n < N && n <= offsets.size(); ++n) {
    MoveShape(cat[n], direction * offsets[n - 1].dx, direction * offsets[n - 1].dy);
  }
}

// Every piece at its place on the screen, in its colour; the catalogue ends as it began.
template <typename S, size_t N>
void ShowCatalogue(std::array<S, N>& cat, std::span<const DisplayOffset> offsets,
                   int (*colorOf)(int) = NumberAsColor) {
  MoveCatalogue(cat, offsets, 1);
  DrawCatalogue(cat, 1, PieceCountOf(cat), colorOf);
  MoveCatalogue(cat, offsets, -1);
}

}  // namespace shape
