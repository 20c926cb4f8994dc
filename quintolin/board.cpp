#include "quintolin/board.h"

namespace quintolin {

void MakeBoard(const Catalogue& origin, int choice, Shape& board) {
  const Shape& piece = origin[static_cast<size_t>(choice)];
  shape::EnlargeOutline(board, piece);
  // The two long boards lie turned, their long arm across the screen below the pieces.
  if (choice == 1 || choice == 2) {
    shape::SetPoint(board.pivot, 3 * piece.pivot.x, 3 * piece.pivot.y);
    if (choice == 2) shape::MoveShape(board, -40, -40);
    shape::RotateShape(board);
  }
  shape::MoveShape(board, kBoardOffset.x, kBoardOffset.y);
}

}  // namespace quintolin
