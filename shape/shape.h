// A piece as a polygon in screen pixels: outline, pivot, cell centres and handle. The kernel is
// one set of templates over the cell count and the cell half-size of the program that uses it:
// Sixfall Shape<6>, Fivefall Shape<5>, Quintolin Shape<5, 9>.
#pragma once

#include <array>
#include <cstdint>

namespace shape {

struct Point {
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One outline node; nodes live in the platform's vertex heap and go with its Release.
struct Vertex {
  Point point;
  Vertex* next = nullptr;
};

template <int CellCount, int CellHalfSize = 6>
struct Shape {
  static constexpr int kCellCount = CellCount;
  static constexpr int kCellHalfSize = CellHalfSize;

  Vertex* outline = nullptr;  // head first; the last vertex repeats the first
  Point pivot;
  std::array<Point, CellCount> cells{};  // cells[0] is cell 1
  Point handle;
};

inline void SetPoint(Point& p, int x, int y);
inline void MovePoint(Point& p, int dx, int dy);

template <typename S>
void ClearOutline(S& s);
template <typename S>
bool OutlineEmpty(const S& s);
template <typename S>
void PushVertex(S& s, int x, int y);
template <typename S>
void MoveOutline(S& s, int dx, int dy);
template <typename S>
void MoveShape(S& s, int dx, int dy);
// The cells alone, for a piece probed many steps on by its cells; then the rest of it, by what
// the cells were moved in all.
template <typename S>
void MoveCells(S& s, int dx, int dy);
template <typename S>
void FollowCells(S& s, int dx, int dy);
template <typename S>
void RotateShape(S& s);
template <typename S>
void MirrorShape(S& s);
template <typename S>
void CopyShape(S& dest, const S& src);
template <typename S>
void EnlargeOutline(S& dest, const S& src);  // Quintolin

// Drawing and probing in the current graphics colour.
inline void LineBetween(Point a, Point b);
template <typename S>
void DrawOutline(const S& s);
template <typename S>
void EraseOutline(const S& s);  // falling games
template <typename S>
void FillCells(const S& s);
template <typename S>
bool CellsFree(const S& s, int color);
inline bool CellFree(Point cell, const uint8_t* pixels, int color);  // one of them
// Falling games only: the test for a cut assumes their 14-pixel lattice, so any other cell size
// refuses to compile. May leave the colour it read.
template <typename S>
requires(S::kCellHalfSize == 6) void TouchUpAbove(const S& s);

}  // namespace shape

#include "shape/shape_impl.h"
