/*
 * Decides from coordinates alone, without reading the screen, whether a cursor step or a held
 * piece stays within bounds.
 */
#include "quintolin/cursor.h"

#include "platform/graph.h"

namespace quintolin {

bool IsMoveKey(uint8_t key) {
  return key == kUp || key == kDown || key == kLeft || key == kRight;
}

shape::Point CursorStep(uint8_t key, shape::Point p) {
  constexpr int16_t step = kLattice;
  // From y 30 a step up leads to 10; there y is below 20 and the result is (0, 0).
  if (key == kUp && p.y >= 20) return {0, -step};
  if (key == kDown && p.y <= platform::kScreenHeight - 20) return {0, step};
  if (key == kLeft && p.x >= 20) return {-step, 0};
  if (key == kRight && p.x <= platform::kScreenWidth - 20) return {step, 0};
  return {0, 0};
}

bool CellsOnScreen(const Shape& piece) {
  // With h 9 a centre at x 10 covers 1 to 19.
  constexpr int h = Shape::kCellHalfSize;
  for (const shape::Point& cell : piece.cells) {
    if (cell.x - h < 0 || cell.y - h < 0 || cell.x + h >= platform::kScreenWidth ||
        cell.y + h >= platform::kScreenHeight) {
      return false;
    }
  }
  return true;
}

}  // namespace quintolin
