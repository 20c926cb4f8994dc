// The cursor rule, shared by the cursor and by the handle of a held piece: one grid square per
// move key, as long as the point stays on the screen.
#pragma once

#include <cstdint>

#include "quintolin/catalogue.h"
#include "shape/shape.h"

namespace quintolin {

// The second code of an arrow key; typed as a capital H, P, K or M they act the same.
constexpr uint8_t kUp = 72;
constexpr uint8_t kDown = 80;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;

bool IsMoveKey(uint8_t key);

// The step `key` moves point p by: one grid square in its direction, or (0, 0) at the screen's
// edge (up only from y 20 on, down only up to y 460, left from x 20, right up to x 620) and for
// any other key. Grid-square centres thus stay within x 10..630 and y 10..470.
shape::Point CursorStep(uint8_t key, shape::Point p);

// True when every cell's square lies wholly on the screen. Turns and mirrorings may carry cells
// beyond its edge, where nothing can be seen or picked up again.
bool CellsOnScreen(const Shape& piece);

}  // namespace quintolin
