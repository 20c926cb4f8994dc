// The well of a falling game and its Board of settled cells. One descriptor per game holds
// everything in which the two wells differ.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graph.h"

namespace falling {

struct WallBar {
  int x1, y1, x2, y2;
};

struct WellGeometry {
  int columns;  // 15 in Sixfall, 14 in Fivefall
  int rows;     // rows the Board holds: 29, 30
  int originX;  // centre of column c is originX + 14 c: 175 in both
  int bottomY;  // centre of row r is bottomY - 14 r: 456, 448
  WallBar leftWall, bottomWall, rightWall;
  int insideLeft, insideRight;  // x range inside the walls
  // How moved rows are repainted after a row vanished.
  enum class Repaint { kBarsAndGapLines, kBlackThenColouredBars } repaint;
};

extern const WellGeometry kSixfallWell;
extern const WellGeometry kFivefallWell;

constexpr int kMaxColumns = 15;
constexpr int kMaxRows = 30;

// Settled cell colours, [column][row], both from 1 (index 0 unused), row 1 at the bottom. Only
// rows 1..well->rows and columns 1..well->columns ever receive a colour.
struct Board {
  const WellGeometry* well = nullptr;  // the game's well, from its round rules
  std::array<std::array<uint8_t, kMaxRows + 2>, kMaxColumns + 2> cells{};
};

int CellCentreX(const WellGeometry& well, int column);  // originX + 14 c
int CellCentreY(const WellGeometry& well, int row);     // bottomY - 14 r

void ClearBoard(Board& board);                 // every cell 0; the well stays
void DrawWellWalls(const WellGeometry& well);  // in the current fill style
template <typename S>
void StorePiece(Board& board, const S& piece);
void RepaintCellLines(const Board& board);
// Removes every full row with its tone sweep and flash and returns how many vanished. A full top
// row that no empty row separates from the cleared one empties, so the scan always ends.
uint8_t ClearFullRows(Board& board, double calibrationTime, int soundOn);

// Column and row (8-bit, truncating) of a settled cell centre; see StorePiece.
void CellIndex(const WellGeometry& well, int x, int y, uint8_t& column, uint8_t& row);
// Records the cell whose centre is (x, y); a cell outside the rows and columns the Board holds
// (Sixfall's row 30 above all) is not recorded.
void StoreCell(Board& board, int x, int y, uint8_t color);

template <typename S>
void StorePiece(Board& board, const S& piece) {
  const auto color = static_cast<uint8_t>(platform::GetColor());
  for (const auto& cell : piece.cells) StoreCell(board, cell.x, cell.y, color);
}

}  // namespace falling
