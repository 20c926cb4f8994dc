// The board: one piece three times as large, of which only the outline is drawn. Nothing keeps
// track of which of its squares are covered; the player judges that.
#pragma once

#include "quintolin/catalogue.h"

namespace quintolin {

// Where every board's outline is moved after it is made.
constexpr shape::Point kBoardOffset = {240, 180};

// The board's outline becomes origin piece `choice` (1..12, still at piece coordinates) scaled by
// 3 and placed on the play screen. Boards 1 and 2 are turned so they fit beside the pieces.
void MakeBoard(const Catalogue& origin, int choice, Shape& board);

}  // namespace quintolin
