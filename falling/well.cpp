#include "falling/well.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "falling/timing.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/video.h"

namespace falling {

const WellGeometry kSixfallWell = {
    .columns = 15,
    .rows = 29,
    .originX = 175,
    .bottomY = 456,
    .leftWall = {175, 30, 181, 460},
    .bottomWall = {179, 448, 397, 460},
    .rightWall = {393, 30, 399, 460},
    .insideLeft = 182,
    .insideRight = 392,
    .repaint = WellGeometry::Repaint::kBarsAndGapLines,
};

// Row 30 lies above every cell a piece can reach, so it is the empty row that ends each moving.
const WellGeometry kFivefallWell = {
    .columns = 14,
    .rows = 30,
    .originX = 175,
    .bottomY = 448,
    .leftWall = {175, 50, 181, 455},
    .bottomWall = {179, 440, 379, 455},
    .rightWall = {379, 50, 385, 455},
    .insideLeft = 182,
    .insideRight = 378,
    .repaint = WellGeometry::Repaint::kBlackThenColouredBars,
};

namespace {

constexpr int kRowToneHertz = 230;
constexpr double kRowToneFactor = 190;
constexpr int kSweepHighHertz = 220;
constexpr int kSweepLowHertz = 100;
constexpr double kSweepStepFactor = 10;

bool RowFull(const Board& board, int row) {
  for (int c = 1; c <= board.well->columns; ++c) {
    if (board.cells[c][row] == 0) return false;
  }
  return true;
}

bool RowEmpty(const Board& board, int row) {
  for (int c = 1; c <= board.well->columns; ++c) {
    if (board.cells[c][row] != 0) return false;
  }
  return true;
}

void FillBar(int color, int x1, int y1, int x2, int y2) {
  platform::SetFillStyle(platform::kSolidFill, color);
  platform::Bar(x1, y1, x2, y2);
}

// Paints cell (column, row) in its Board colour after it received a new one. Sixfall's bar runs
// from the bottom pixel row of the square above to the square's own bottom, covering the gap
// line between them; Fivefall blackens a slightly larger square first and then paints a bar that
// reaches 4 pixels into the square above, which that square's black bar takes back.
void RepaintMovedCell(const Board& board, int column, int row) {
  const WellGeometry& well = *board.well;
  const int x = CellCentreX(well, column);
  const int y = CellCentreY(well, row);
  const int color = board.cells[column][row];
  switch (well.repaint) {
    case WellGeometry::Repaint::kBarsAndGapLines:
      FillBar(color, x - 6, y - 8, x + 6, y + 6);
      break;
    case WellGeometry::Repaint::kBlackThenColouredBars:
      FillBar(0, x - 7, y - 8, x + 8, y + 7);
      FillBar(color, x - 6, y - 10, x + 6, y + 6);
      break;
  }
}

void SweepAndFlash(double timeScale, int soundOn) {
  platform::Sound(static_cast<uint16_t>(soundOn * kRowToneHertz));
  platform::Delay(ScaledWait(timeScale, kRowToneFactor));
  for (int f = kSweepHighHertz; f >= kSweepLowHertz; --f) {
    platform::Sound(static_cast<uint16_t>(soundOn * f));
    platform::Delay(ScaledWait(timeScale, kSweepStepFactor));
  }
  // No waits between the hues: the window shows them over the following frames.
  for (int hue = 15; hue >= 0; --hue) platform::SetBkColor(hue);
  platform::NoSound();
}

// Moves the rows above the full row `row` down by one, up to and including the first empty row,
// and returns that empty row (0 when the moving reached the top row without meeting one).
int MoveRowsDown(Board& board, int row) {
  const int top = board.well->rows;
  int j = row;
  while (j < top) {
    if (RowEmpty(board, j)) return j;
    for (int c = 1; c <= board.well->columns; ++c) {
      board.cells[c][j] = board.cells[c][j + 1];
      RepaintMovedCell(board, c, j);
    }
    ++j;
  }
  // The top row has nothing above it to take: it keeps its contents. A full top row, though,
  // would be found again at once and forever, so it empties as if the unrecorded row above it
  // had come down. That is the only change, and it ends the scan, since every clearing leaves
  // one full row fewer in the Board.
  if (RowFull(board, top)) {
    for (int c = 1; c <= board.well->columns; ++c) {
      board.cells[c][top] = 0;
      RepaintMovedCell(board, c, top);
    }
  }
  return 0;
}

// The bars cover the gap line above each repainted row; the gap lines of rows 1..lastEmpty are
// blackened across the whole inside of the well.
void BlackenGapLines(const WellGeometry& well, int lastEmpty) {
  platform::SetColor(0);
  for (int k = 1; k <= lastEmpty; ++k) {
    const int y = CellCentreY(well, k) - 7;
    platform::Line(well.insideLeft, y, well.insideRight, y);
  }
}

// Whether every cell line of row `r` shows its cell's colour already; `row` is the row's first
// pixel on the screen. Each line's 13 pixels are read as two overlapping words.
bool LinesShown(const Board& board, int r, bool empty, const uint8_t* row) {
  const WellGeometry& well = *board.well;
  // Most rows are empty: black from the first line to the last shows them all, whatever the
  // pixels between the lines show.
  if (empty) {
    const uint8_t* from = row + CellCentreX(well, 1) - 6;
    const auto span =
        static_cast<size_t>(CellCentreX(well, well.columns) + 6 - (CellCentreX(well, 1) - 6) + 1);
    uint64_t lit = 0;
    for (size_t i = 0; i + 8 <= span; i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, from + i, 8);
      lit |= word;
    }
    uint64_t last = 0;
    std::memcpy(&last, from + span - 8, 8);
    if ((lit | last) == 0) return true;
  }
  for (int c = 1; c <= well.columns; ++c) {
    const uint64_t shown =
        uint64_t{static_cast<uint8_t>(board.cells[c][r] & 15)} * 0x0101010101010101ull;
    const uint8_t* line = row + CellCentreX(well, c) - 6;
    uint64_t left = 0;
    uint64_t right = 0;
    std::memcpy(&left, line, 8);
    std::memcpy(&right, line + 5, 8);
    if (((left ^ shown) | (right ^ shown)) != 0) return false;
  }
  return true;
}

// What the last repaint left: the Board's cells as they were then, and where its well lies. A
// row whose cells are still those and whose pixel row nothing has drawn on since (RowDrawn)
// shows its lines still, and is not read again: most rows hold the same cells piece after piece.
struct RepaintMemory {
  bool complete = false;  // not while a repaint is under way
  int originX = 0;
  int bottomY = 0;
  int columns = 0;
  int rows = 0;
  decltype(Board::cells) cells{};

  bool Covers(const WellGeometry& well) const {
    return complete && well.originX == originX && well.bottomY == bottomY &&
           well.columns == columns && well.rows == rows;
  }
};

RepaintMemory& LastRepaint() {
  static RepaintMemory memory;
  return memory;
}

}  // namespace

int CellCentreX(const WellGeometry& well, int column) {
  return well.originX + 14 * column;
}
int CellCentreY(const WellGeometry& well, int row) {
  return well.bottomY - 14 * row;
}

void ClearBoard(Board& board) {
  for (auto& column : board.cells) column.fill(0);
}

void DrawWellWalls(const WellGeometry& well) {
  for (const WallBar& wall : {well.leftWall, well.bottomWall, well.rightWall}) {
    platform::Bar(wall.x1, wall.y1, wall.x2, wall.y2);
  }
}

void CellIndex(const WellGeometry& well, int x, int y, uint8_t& column, uint8_t& row) {
  column = static_cast<uint8_t>((x - well.originX) / 14);
  row = static_cast<uint8_t>((well.bottomY - y) / 14);
}

// Only cells inside the rows the Board holds are recorded. In Sixfall a piece that settles at
// its first fall step, or is given up before it, reaches row 30: that cell is left unrecorded,
// since rows above 29 are never examined or moved and recording it nowhere changes no other
// cell. Anything further out (a wrapped 8-bit index) would lie outside the grid altogether.
void StoreCell(Board& board, int x, int y, uint8_t color) {
  uint8_t column = 0;
  uint8_t row = 0;
  CellIndex(*board.well, x, y, column, row);
  if (column < 1 || column > board.well->columns) return;
  if (row < 1 || row > board.well->rows) return;
  board.cells[column][row] = color;
}

// The middle line of every cell in its colour; the pixel between two cells' lines keeps what it
// shows. A run of cells of one colour whose pixels between them show that colour already is
// drawn as one line: the same pixels as a line per cell, and most of a well is such runs of
// empty cells. Setting the colour the previous line was drawn in again would change nothing.
//
// Most rows show their lines already (a piece only passed through them), and drawing them again
// changes no pixel: such a row is only read. The top row is always drawn, so the screen counts
// as drawn on and the drawing colour ends as the last line's, as if every row had been.
void RepaintCellLines(const Board& board) {
  constexpr uint8_t kReader = platform::detail::kCellLineReader;
  const WellGeometry& well = *board.well;
  RepaintMemory& memory = LastRepaint();
  const bool remembered = memory.Covers(well);
  memory.complete = false;  // a repaint that ends half way leaves nothing to go by
  // Which rows hold a cell, and which differ from the last repaint's, from whole columns at a
  // time.
  std::array<uint8_t, kMaxRows + 2> held{};
  std::array<uint8_t, kMaxRows + 2> changed{};
  for (int c = 1; c <= well.columns; ++c) {
    for (size_t r = 0; r < held.size(); ++r) {
      held[r] |= board.cells[c][r];
      changed[r] |= board.cells[c][r] ^ memory.cells[c][r];
    }
  }
  int color = -1;
  for (int r = 1; r <= well.rows; ++r) {
    const int y = CellCentreY(well, r);
    // The pixel right of cell c's line, read in place where the row lies on the screen, as a
    // well's rows do.
    const uint8_t* between = nullptr;
    if (y >= 0 && y < platform::kScreenHeight &&
        CellCentreX(well, well.columns) + 7 < platform::kScreenWidth) {
      between =
          platform::Video().pixels.data() + y * platform::kScreenWidth + CellCentreX(well, 0) + 7;
      if (r < well.rows) {
        if (remembered && changed[r] == 0 && !platform::detail::RowDrawn(y, kReader)) continue;
        if (LinesShown(board, r, held[r] == 0, between - CellCentreX(well, 0) - 7)) {
          platform::detail::ForgetRowDrawn(y, kReader);
          continue;
        }
      }
    }
    const auto rightOf = [&well, between, y](int c) {
      return between != nullptr ? between[14 * c] : platform::GetPixel(CellCentreX(well, c) + 7, y);
    };
    int c = 1;
    while (c <= well.columns) {
      const int runColor = board.cells[c][r];
      int last = c;
      while (last < well.columns && board.cells[last + 1][r] == runColor &&
             rightOf(last) == (runColor & 15)) {
        ++last;
      }
      if (runColor != color) {
        color = runColor;
        platform::SetColor(color);
      }
      platform::Line(CellCentreX(well, c) - 6, y, CellCentreX(well, last) + 6, y);
      c = last + 1;
    }
    if (between != nullptr) platform::detail::ForgetRowDrawn(y, kReader);
  }
  memory = {true, well.originX, well.bottomY, well.columns, well.rows, board.cells};
}

uint8_t ClearFullRows(Board& board, double calibrationTime, int soundOn) {
  const WellGeometry& well = *board.well;
  const double timeScale = TimeScale(calibrationTime);
  uint8_t count = 0;
  int r = 1;
  while (true) {
    if (RowFull(board, r)) {
      ++count;
      SweepAndFlash(timeScale, soundOn);
      const int lastEmpty = MoveRowsDown(board, r);
      if (well.repaint == WellGeometry::Repaint::kBarsAndGapLines) {
        BlackenGapLines(well, lastEmpty);
      }
      --r;  // the same row again, now holding what lay above it
    }
    if (r == well.rows) break;
    ++r;
  }
  return count;
}

}  // namespace falling
