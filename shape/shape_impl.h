// The kernel's template bodies; included at the end of shape/shape.h.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/graph.h"
#include "platform/heap.h"
#include "platform/video.h"
#include "shape/shape.h"

namespace shape {

namespace detail {

// Coordinates are 16-bit like the screen positions they stand for; sums wrap as 16-bit values.
inline int16_t Coordinate(int value) {
  return static_cast<int16_t>(value);
}

}  // namespace detail

inline void SetPoint(Point& p, int x, int y) {
  p.x = detail::Coordinate(x);
  p.y = detail::Coordinate(y);
}

inline void MovePoint(Point& p, int dx, int dy) {
  SetPoint(p, p.x + dx, p.y + dy);
}

// ---- Building and moving ----------------------------------------------------------------------

// The old vertices stay in the heap until the next Release; nobody else points at them.
template <typename S>
void ClearOutline(S& s) {
  s.outline = nullptr;
}

template <typename S>
bool OutlineEmpty(const S& s) {
  return s.outline == nullptr;
}

template <typename S>
void PushVertex(S& s, int x, int y) {
  // From the arena, so that the falling games' per-piece Release takes every copy back at once.
  s.outline = platform::New<Vertex>(Point{detail::Coordinate(x), detail::Coordinate(y)}, s.outline);
}

template <typename S>
void MoveOutline(S& s, int dx, int dy) {
  for (Vertex* v = s.outline; v != nullptr; v = v->next) MovePoint(v->point, dx, dy);
}

template <typename S>
void MoveCells(S& s, int dx, int dy) {
  for (Point& cell : s.cells) MovePoint(cell, dx, dy);
}

// Coordinates wrap as 16-bit values, so one move by a sum lands where the moves one by one do.
template <typename S>
void FollowCells(S& s, int dx, int dy) {
  MovePoint(s.pivot, dx, dy);
  MovePoint(s.handle, dx, dy);
  MoveOutline(s, dx, dy);
}

template <typename S>
void MoveShape(S& s, int dx, int dy) {
  MoveCells(s, dx, dy);
  FollowCells(s, dx, dy);
}

// A counter-clockwise quarter turn on the screen: (rx, ry) about the pivot becomes (ry, -rx).
// With both pivot coordinates congruent modulo the lattice size the lattice maps onto itself.
template <typename S>
void RotateShape(S& s) {
  const int px = s.pivot.x;
  const int py = s.pivot.y;
  const auto turn = [px, py](Point& p) {
    const int x = p.x;
    const int y = p.y;
    SetPoint(p, px - py + y, px + py - x);
  };
  for (Vertex* v = s.outline; v != nullptr; v = v->next) turn(v->point);
  turn(s.handle);
  for (Point& cell : s.cells) turn(cell);
}

template <typename S>
void MirrorShape(S& s) {
  const int px = s.pivot.x;
  const auto reflect = [px](Point& p) { SetPoint(p, 2 * px - p.x, p.y); };
  for (Vertex* v = s.outline; v != nullptr; v = v->next) reflect(v->point);
  reflect(s.handle);
  for (Point& cell : s.cells) reflect(cell);
}

// Pushing each vertex to the front reverses the order, which keeps the same closed polyline.
// dest is emptied before src is read, so copying a shape onto itself leaves an empty outline.
template <typename S>
void CopyShape(S& dest, const S& src) {
  ClearOutline(dest);
  for (const Vertex* v = src.outline; v != nullptr; v = v->next) {
    PushVertex(dest, v->point.x, v->point.y);
  }
  dest.cells = src.cells;
  dest.pivot = src.pivot;
  dest.handle = src.handle;
}

// The outline scaled by 3 about the origin, in reverse order; the points of dest stay as they
// are, since the caller places the board's pivot itself.
template <typename S>
void EnlargeOutline(S& dest, const S& src) {
  if (!OutlineEmpty(dest)) ClearOutline(dest);
  for (const Vertex* v = src.outline; v != nullptr; v = v->next) {
    PushVertex(dest, 3 * v->point.x, 3 * v->point.y);
  }
}

// ---- Drawing and probing ----------------------------------------------------------------------

inline void LineBetween(Point a, Point b) {
  platform::Line(a.x, a.y, b.x, b.y);
}

// A LineBetween from every vertex to its successor, handed to the screen as one path (or as
// several joined end to end, for an outline with more corners than the games' pieces have).
template <typename S>
void DrawOutline(const S& s) {
  std::array<platform::PathPoint, 32> path;
  size_t count = 0;
  for (const Vertex* v = s.outline; v != nullptr; v = v->next) {
    if (count == path.size()) {
      platform::Polyline(path);
      path[0] = path[count - 1];
      count = 1;
    }
    path[count++] = {v->point.x, v->point.y};
  }
  platform::Polyline(std::span(path.data(), count));
}

template <typename S>
void EraseOutline(const S& s) {
  const int color = platform::GetColor();
  platform::SetColor(platform::GetBkColor());
  DrawOutline(s);
  platform::SetColor(color);
}

template <typename S>
void FillCells(const S& s) {
  constexpr int h = S::kCellHalfSize;
  platform::SetFillStyle(platform::kSolidFill, platform::GetColor());
  std::array<platform::BarBounds, S::kCellCount> squares;
  for (size_t i = 0; i < squares.size(); ++i) {
    const Point cell = s.cells[i];
    squares[i] = {cell.x - h, cell.y - h, cell.x + h, cell.y + h};
  }
  platform::Bars(squares);
}

// The screen is the playing field: a cell may stand where its centre and the top two pixel rows
// of the square beneath it (with 14-pixel cells) show `color`. The four sample points are fixed
// offsets whatever the cell size; the reading stops at the first mismatch, since reading has no
// effect but the end of a program without a screen, which the first read brings.
//
// A falling piece tries this at every step: where all four points lie on the screen (as they do
// inside a well), they are read from the screen without a bounds check each. `pixels` is the
// open screen's.
//
// The probe of a cell centred at x, y lies wholly on the screen here.
inline bool ProbeOnScreen(int x, int y) {
  return static_cast<unsigned>(x - 6) < unsigned{platform::kScreenWidth - 12} &&
         static_cast<unsigned>(y) < unsigned{platform::kScreenHeight - 9};
}

// The four points from `centre`, a cell centre's pixel whose probe lies on the screen.
inline bool ProbeShows(const uint8_t* centre, int color) {
  constexpr int kWidth = platform::kScreenWidth;
  return centre[0] == color && centre[9 * kWidth - 6] == color && centre[9 * kWidth + 6] == color &&
         centre[8 * kWidth] == color;
}

inline bool CellFree(Point cell, const uint8_t* pixels, int color) {
  const int x = cell.x;
  const int y = cell.y;
  if (ProbeOnScreen(x, y)) return ProbeShows(pixels + y * platform::kScreenWidth + x, color);
  return platform::GetPixel(x, y) == color && platform::GetPixel(x - 6, y + 9) == color &&
         platform::GetPixel(x + 6, y + 9) == color && platform::GetPixel(x, y + 8) == color;
}

template <typename S>
bool CellsFree(const S& s, int color) {
  const uint8_t* const pixels = platform::detail::openScreenPixels;
  if (pixels == nullptr) platform::detail::GraphicsNotInitialized();
  for (const Point& cell : s.cells) {
    if (!CellFree(cell, pixels, color)) return false;
  }
  return true;
}

// Mends the middle pixel row of a settled cell 14 pixels above a cell when erasing an outline
// cut it (black there, coloured just above). The colour read stays the drawing colour: callers
// that fill or store afterwards rely on that.
template <typename S>
requires(S::kCellHalfSize == 6) void TouchUpAbove(const S& s) {
  for (const Point& cell : s.cells) {
    const int x = cell.x;
    const int y = cell.y;
    const int above = platform::GetPixel(x, y - 15);
    if (above == 0) continue;
    if (platform::GetPixel(x, y - 14) != 0) continue;
    if (y % 14 != 0) continue;
    platform::SetColor(above);
    platform::Line(x - 6, y - 14, x + 6, y - 14);
  }
}

}  // namespace shape
