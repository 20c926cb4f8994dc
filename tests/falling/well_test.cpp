// The Board of settled cells and the clearing of full rows, checked in the Board, on the screen
// and in the tone and wait log.
#include "falling/well.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/graph.h"
#include "platform/screen_timeline.h"
#include "platform/video.h"
#include "tests/support/screen_fixture.h"

namespace {

using falling::Board;
using falling::CellCentreX;
using falling::CellCentreY;
using falling::kFivefallWell;
using falling::kSixfallWell;
using falling::WellGeometry;
using Events = std::vector<std::string>;

// A settled colour per cell that differs between neighbours, with numbers above 15 among them.
uint8_t ColourOf(int column, int row) {
  return static_cast<uint8_t>(1 + (3 * column + row) % 34);
}

class WellTest : public shape_test::ScreenTest {
 protected:
  void UseWell(const WellGeometry& well) {
    backend().CaptureFramesAtWaits(true);
    board_.well = &well;
    falling::ClearBoard(board_);
  }
  const WellGeometry& well() const { return *board_.well; }

  // Settles one cell: stored through its centre and filled on the screen as a piece would be.
  void Settle(int column, int row, uint8_t color) {
    const int x = CellCentreX(well(), column);
    const int y = CellCentreY(well(), row);
    falling::StoreCell(board_, x, y, color);
    platform::SetFillStyle(platform::kSolidFill, color);
    platform::Bar(x - 6, y - 6, x + 6, y + 6);
  }
  void FillRow(int row) {
    for (int c = 1; c <= well().columns; ++c) Settle(c, row, ColourOf(c, row));
  }
  // Every column but `gap` holds a cell.
  void FillRowBut(int row, int gap) {
    for (int c = 1; c <= well().columns; ++c) {
      if (c != gap) Settle(c, row, ColourOf(c, row));
    }
  }
  void DrawWalls() {
    platform::SetFillStyle(platform::kSolidFill, 7);
    falling::DrawWellWalls(well());
  }

  std::vector<uint8_t> Row(int row) const {
    std::vector<uint8_t> cells;
    for (int c = 1; c <= well().columns; ++c) cells.push_back(board_.cells[c][row]);
    return cells;
  }
  std::vector<uint8_t> EmptyRow() const { return std::vector<uint8_t>(well().columns, 0); }

  // The inside of the well from the gap line above the top row down to row 1, as the Board says
  // it should look: every square in its cell's colour, every gap black.
  void ExpectScreenShowsBoard() const {
    const int top = CellCentreY(well(), well().rows) - 7;
    const int bottom = CellCentreY(well(), 1) + 5;  // row 1's last line lies on the bottom wall
    for (int y = top; y <= bottom; ++y) {
      for (int x = well().insideLeft; x <= well().insideRight; ++x) {
        int expected = 0;
        const int column = (x - CellCentreX(well(), 0) + 7) / 14;
        const int row = (well().bottomY - y + 7) / 14;
        if (std::abs(x - CellCentreX(well(), column)) <= 6 &&
            std::abs(y - CellCentreY(well(), row)) <= 6 && column >= 1 &&
            column <= well().columns && row >= 1 && row <= well().rows) {
          expected = board_.cells[column][row] % 16;
        }
        if (platform::GetPixel(x, y) != expected) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << platform::GetPixel(x, y)
                        << ", expected " << expected << " (column " << column << ", row " << row
                        << ")";
          return;
        }
      }
    }
  }

  // The log without its time stamps.
  Events LoggedCalls() {
    Events calls;
    for (const std::string& line : backend().Events())
      calls.push_back(line.substr(line.find(' ') + 1));
    return calls;
  }

  // The background hues of the frames a display showed, repeats in a row counted once and the
  // black before the first flash left out.
  std::vector<uint8_t> ShownBackgroundHues() {
    std::vector<uint8_t> hues;
    auto add = [&hues](int hue) {
      if (hues.empty() ? hue != 0 : hue != hues.back()) hues.push_back(static_cast<uint8_t>(hue));
    };
    for (const platform::VideoState& frame : backend().CapturedFrames()) add(frame.backgroundHue);
    // Changes after the last wait get their frames at the next one.
    while (platform::BackgroundHuesWaiting()) add(platform::TakeFrameBackgroundHue());
    return hues;
  }

  Board board_;
};

// One full row: 230 Hz for Round(190 x timeScale) ms, 121 tones from 220 down to 100 Hz of
// Round(10 x timeScale) ms each, then silence.
Events RowSweep(int soundOn, int longWait, int shortWait) {
  Events calls = {"Sound " + std::to_string(230 * soundOn), "Delay " + std::to_string(longWait)};
  for (int f = 220; f >= 100; --f) {
    calls.push_back("Sound " + std::to_string(f * soundOn));
    calls.push_back("Delay " + std::to_string(shortWait));
  }
  calls.push_back("NoSound");
  return calls;
}

Events Repeated(const Events& once, int times) {
  Events all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), once.begin(), once.end());
  return all;
}

std::vector<uint8_t> Flashes(int times) {
  std::vector<uint8_t> hues;
  for (int i = 0; i < times; ++i) {
    for (int hue = 15; hue >= 0; --hue) hues.push_back(static_cast<uint8_t>(hue));
  }
  return hues;
}

class SixfallWell : public WellTest {
 protected:
  void SetUp() override {
    WellTest::SetUp();
    UseWell(kSixfallWell);
    DrawWalls();
  }
};

TEST_F(SixfallWell, TwoFullRowsOnTopOfEachOtherAreBothCleared) {
  FillRow(1);
  FillRow(2);
  FillRowBut(3, 7);
  Settle(4, 5, 9);  // above an empty row 4: stays where it is
  const auto third = Row(3);

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 2);

  EXPECT_EQ(Row(1), third);
  EXPECT_EQ(Row(2), EmptyRow());
  EXPECT_EQ(Row(3), EmptyRow());
  EXPECT_EQ(board_.cells[4][5], 9);
  ExpectScreenShowsBoard();
  EXPECT_EQ(LoggedCalls(), Repeated(RowSweep(1, 190, 10), 2));
  EXPECT_EQ(backend().ElapsedMilliseconds(), 2800u);
  EXPECT_EQ(ShownBackgroundHues(), Flashes(2));
  EXPECT_EQ(platform::GetBkColor(), 0);
}

TEST_F(SixfallWell, AFullRowUnderAnEmptyRowMovesOnlyItself) {
  FillRowBut(1, 3);
  FillRow(2);
  FillRowBut(4, 15);  // above the empty row 3
  const auto first = Row(1);
  const auto fourth = Row(4);

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 1);

  EXPECT_EQ(Row(1), first);
  EXPECT_EQ(Row(2), EmptyRow());
  EXPECT_EQ(Row(3), EmptyRow());
  EXPECT_EQ(Row(4), fourth);
  ExpectScreenShowsBoard();
  EXPECT_EQ(LoggedCalls(), RowSweep(1, 190, 10));
  EXPECT_EQ(backend().ElapsedMilliseconds(), 1400u);
  EXPECT_EQ(ShownBackgroundHues(), Flashes(1));
}

TEST_F(SixfallWell, AFullRowUnderAStackMovesTheStackDownToItsFirstEmptyRow) {
  FillRowBut(1, 1);
  FillRow(2);
  FillRowBut(3, 2);
  Settle(5, 4, 22);  // shows 6
  Settle(6, 5, 3);
  FillRowBut(7, 8);  // above the empty row 6
  const auto first = Row(1);
  const auto third = Row(3);
  const auto fourth = Row(4);
  const auto fifth = Row(5);
  const auto seventh = Row(7);

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 1);

  EXPECT_EQ(Row(1), first);
  EXPECT_EQ(Row(2), third);
  EXPECT_EQ(Row(3), fourth);
  EXPECT_EQ(Row(4), fifth);
  EXPECT_EQ(Row(5), EmptyRow());
  EXPECT_EQ(Row(6), EmptyRow());
  EXPECT_EQ(Row(7), seventh);
  ExpectScreenShowsBoard();
  EXPECT_EQ(platform::GetPixel(CellCentreX(well(), 5), CellCentreY(well(), 3)), 6);
  EXPECT_EQ(LoggedCalls(), RowSweep(1, 190, 10));
}

// Gap lines run along the lattice, where outlines were drawn; the clearing blackens those of
// rows 1 up to the first empty row across the whole inside of the well, and no others.
TEST_F(SixfallWell, ClearingBlackensTheGapLinesUpToTheFirstEmptyRow) {
  FillRow(1);
  FillRowBut(2, 4);
  Settle(9, 4, 5);  // row 3 is the first empty row once row 1 has gone
  platform::SetColor(9);
  for (int r = 1; r <= 6; ++r) {
    const int gap = CellCentreY(well(), r) - 7;
    platform::Line(well().insideLeft, gap, well().insideRight, gap);
  }

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 1);

  for (int r = 1; r <= 6; ++r) {
    const int gap = CellCentreY(well(), r) - 7;
    for (int x = well().insideLeft; x <= well().insideRight; ++x) {
      ASSERT_EQ(platform::GetPixel(x, gap), r <= 3 ? 0 : 9) << "gap above row " << r << ", x " << x;
    }
  }
}

TEST_F(SixfallWell, WithSoundOffTheWaitsAndTheFlashStay) {
  FillRow(1);
  FillRow(2);
  FillRowBut(3, 7);
  const auto third = Row(3);

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 0), 2);

  EXPECT_EQ(Row(1), third);
  EXPECT_EQ(Row(2), EmptyRow());
  ExpectScreenShowsBoard();
  EXPECT_EQ(LoggedCalls(), Repeated(RowSweep(0, 190, 10), 2));
  EXPECT_EQ(backend().ElapsedMilliseconds(), 2800u);
  EXPECT_EQ(ShownBackgroundHues(), Flashes(2));
}

TEST_F(SixfallWell, WaitsFollowTheCalibrationRoundingHalvesAwayFromZero) {
  struct Case {
    double calibrationTime;
    int longWait, shortWait;
  };
  // timeScale 0.5, 0.25 (47.5 and 2.5 round up) and 1.5.
  for (const Case c : {Case{1428, 95, 5}, Case{2856, 48, 3}, Case{476, 285, 15}}) {
    SCOPED_TRACE("calibration " + std::to_string(c.calibrationTime));
    SetUp();
    FillRow(1);
    EXPECT_EQ(falling::ClearFullRows(board_, c.calibrationTime, 1), 1);
    EXPECT_EQ(LoggedCalls(), RowSweep(1, c.longWait, c.shortWait));
    EXPECT_EQ(backend().ElapsedMilliseconds(),
              static_cast<uint64_t>(c.longWait + 121 * c.shortWait));
  }
}

// A damaged speed file can hold a calibration time near 0. Each of a row's 122 waits would then
// be the longest single wait, and one row would block the game for ten minutes.
// A damaged speed file must not make a row take minutes: an implausibly short calibration paces
// the sweep as a sound machine's 1590 would (190 and 10 times 714 / 1590, rounded).
TEST_F(SixfallWell, ATinyCalibrationStillClearsARowInSeconds) {
  FillRow(1);
  EXPECT_EQ(falling::ClearFullRows(board_, 1, 1), 1);
  EXPECT_EQ(LoggedCalls(), RowSweep(1, 85, 4));
  EXPECT_EQ(backend().ElapsedMilliseconds(), 85u + 121 * 4);
}

TEST_F(SixfallWell, NoFullRowChangesNothing) {
  for (int r = 1; r <= 29; ++r) FillRowBut(r, 1 + r % 15);
  const Board before = board_;
  const auto pixels = platform::Video().pixels;

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 0);

  EXPECT_EQ(board_.cells, before.cells);
  EXPECT_EQ(platform::Video().pixels, pixels);
  EXPECT_TRUE(LoggedCalls().empty());
  EXPECT_TRUE(ShownBackgroundHues().empty());
}

// Row 29 has no row above it. A stack that reaches it without an empty row leaves it as it is
// (the row below takes a copy), so a full row 29 would be found again forever: it empties.
TEST_F(SixfallWell, AFullTopRowEmptiesAfterItsClearingAndTheScanEnds) {
  for (int r = 1; r <= 28; ++r) FillRowBut(r, 1 + r % 15);
  FillRow(29);
  Board expected = board_;
  for (int c = 1; c <= 15; ++c) expected.cells[c][29] = 0;

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 1);

  EXPECT_EQ(board_.cells, expected.cells);
  ExpectScreenShowsBoard();
  EXPECT_EQ(LoggedCalls(), RowSweep(1, 190, 10));
}

TEST_F(SixfallWell, FullRowsUpToTheTopAreAllCleared) {
  for (int r = 1; r <= 26; ++r) FillRowBut(r, 1 + r % 15);
  FillRow(27);
  FillRow(28);
  FillRow(29);
  Board expected = board_;
  for (int r = 27; r <= 29; ++r) {
    for (int c = 1; c <= 15; ++c) expected.cells[c][r] = 0;
  }

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 3);

  EXPECT_EQ(board_.cells, expected.cells);
  for (int r = 1; r <= 29; ++r) {
    for (int c = 1; c <= 15; ++c) {
      EXPECT_EQ(platform::GetPixel(CellCentreX(well(), c), CellCentreY(well(), r)),
                board_.cells[c][r] % 16);
    }
  }
  EXPECT_EQ(backend().ElapsedMilliseconds(), 3 * 1400u);
}

TEST_F(SixfallWell, AStackReachingTheTopKeepsANonFullTopRow) {
  for (int r = 1; r <= 29; ++r) FillRowBut(r, 1 + r % 15);
  FillRow(5);
  Board expected = board_;
  for (int r = 5; r <= 28; ++r) {
    for (int c = 1; c <= 15; ++c) expected.cells[c][r] = board_.cells[c][r + 1];
  }

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 1);

  EXPECT_EQ(board_.cells, expected.cells);
  EXPECT_EQ(Row(28), Row(29));
  // No empty row was met, so no gap line was blackened: the repainted bars still cover the gap
  // above each moved square.
  EXPECT_EQ(platform::GetPixel(CellCentreX(well(), 1), CellCentreY(well(), 10) - 7),
            board_.cells[1][10] % 16);
}

TEST_F(SixfallWell, CellsAboveRow29AreNotRecorded) {
  const Board empty = board_;
  // Row 30 (a piece settling at its first fall step or given up before it), row 0 and columns
  // outside 1..15, including 8-bit wrap-arounds.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{273, 36},
                                                             {273, 29},
                                                             {189, 36},
                                                             {385, 29},
                                                             {273, 15},
                                                             {273, 457},
                                                             {273, 700},
                                                             {175, 442},
                                                             {161, 442},
                                                             {399, 442},
                                                             {-3000, 442},
                                                             {273, -3000}}) {
    falling::StoreCell(board_, x, y, 4);
  }
  EXPECT_EQ(board_.cells, empty.cells);

  falling::StoreCell(board_, 273, 43, 4);  // half-way between rows 30 and 29: row 29
  EXPECT_EQ(board_.cells[7][29], 4);
}

TEST_F(SixfallWell, StorePieceRecordsEveryCellInTheDrawingColour) {
  shape::Shape<6> piece;
  // A vertical bar half-way between rows: each cell goes to the lower of its two rows.
  for (int i = 0; i < 6; ++i) shape::SetPoint(piece.cells[i], 273, 435 - 14 * i);
  platform::SetColor(22);
  falling::StorePiece(board_, piece);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(board_.cells[7][r], 22) << "row " << r;
  EXPECT_EQ(board_.cells[7][7], 0);

  platform::SetColor(256 + 5);  // only the low 8 bits are stored
  shape::MoveShape(piece, 14, 0);
  falling::StorePiece(board_, piece);
  EXPECT_EQ(board_.cells[8][1], 5);
}

TEST_F(SixfallWell, RepaintCellLinesRedrawsEveryMiddleRowFromTheBoard) {
  Settle(3, 2, 22);
  Settle(15, 29, 12);
  // A cut through a settled cell, and a stray line across empty ones.
  platform::SetColor(0);
  platform::Line(CellCentreX(well(), 3) - 6, CellCentreY(well(), 2), CellCentreX(well(), 3) + 6,
                 CellCentreY(well(), 2));
  platform::SetColor(9);
  platform::Line(CellCentreX(well(), 4) - 6, CellCentreY(well(), 5), CellCentreX(well(), 4) + 6,
                 CellCentreY(well(), 5));

  falling::RepaintCellLines(board_);

  ExpectScreenShowsBoard();
  EXPECT_EQ(platform::GetColor(), 12);  // the colour of the last cell, column 15 of row 29
}

TEST_F(SixfallWell, ClearBoardEmptiesEveryCell) {
  for (int r = 1; r <= 29; ++r) FillRow(r);
  board_.cells[0][0] = 3;
  falling::ClearBoard(board_);
  for (const auto& column : board_.cells) {
    for (uint8_t cell : column) EXPECT_EQ(cell, 0);
  }
  EXPECT_EQ(board_.well, &kSixfallWell);
}

struct WallCase {
  const char* name;
  const WellGeometry* well;
  friend void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }
};

class WellWalls : public shape_test::ScreenTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WellWalls, AreThreeBarsInTheCurrentFillStyle) {
  const WellGeometry& well = *GetParam().well;
  platform::SetFillStyle(platform::kSolidFill, 7);
  falling::DrawWellWalls(well);
  const auto inside = [](const falling::WallBar& bar, int x, int y) {
    return x >= bar.x1 && x <= bar.x2 && y >= bar.y1 && y <= bar.y2;
  };
  int lit = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const bool wall = inside(well.leftWall, x, y) || inside(well.bottomWall, x, y) ||
                        inside(well.rightWall, x, y);
      ASSERT_EQ(platform::GetPixel(x, y), wall ? 7 : 0) << "(" << x << ", " << y << ")";
      lit += wall;
    }
  }
  EXPECT_GT(lit, 0);
  // The inside spans exactly the gap between the walls.
  EXPECT_EQ(well.insideLeft, well.leftWall.x2 + 1);
  EXPECT_EQ(well.insideRight, well.rightWall.x1 - 1);
}

INSTANTIATE_TEST_SUITE_P(BothWells, WellWalls,
                         ::testing::Values(WallCase{"Sixfall", &kSixfallWell},
                                           WallCase{"Fivefall", &kFivefallWell}),
                         [](const ::testing::TestParamInfo<WallCase>& info) {
                           return info.param.name;
                         });

// A well that shows its Board everywhere but in one pixel of one cell line.
class RepaintedWell : public WellTest, public ::testing::WithParamInterface<WallCase> {
 protected:
  void SetUp() override {
    WellTest::SetUp();
    UseWell(*GetParam().well);
    DrawWalls();
    for (int r = 1; r <= well().rows; r += 3) FillRowBut(r, 1 + r % well().columns);
    falling::RepaintCellLines(board_);
  }
};

TEST_P(RepaintedWell, MendsAnyOnePixelOfAnyCellLine) {
  for (int row : {1, 2, 13, well().rows - 1, well().rows}) {
    for (int column : {1, 8, well().columns}) {
      for (int offset = -6; offset <= 6; ++offset) {
        SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column) +
                     ", offset " + std::to_string(offset));
        const int x = CellCentreX(well(), column) + offset;
        const int y = CellCentreY(well(), row);
        platform::SetColor(platform::GetPixel(x, y) ^ 1);  // any other colour
        platform::Line(x, y, x, y);
        falling::RepaintCellLines(board_);
        ExpectScreenShowsBoard();
        if (HasFailure()) return;
      }
    }
  }
}

// Nothing to mend: the screen still counts as drawn on, and the colour is the last cell's.
TEST_P(RepaintedWell, AWellShowingItsBoardIsStillDrawnOn) {
  platform::SetColor(3);
  const uint64_t before = platform::Video().generation;
  falling::RepaintCellLines(board_);
  EXPECT_NE(platform::Video().generation, before);
  EXPECT_EQ(platform::GetColor(), board_.cells[well().columns][well().rows]);
  ExpectScreenShowsBoard();
}

// Each cell's middle line, x - 6 .. x + 6, in its Board colour: what a repaint draws.
bool CellLinesShow(const Board& board) {
  const WellGeometry& well = *board.well;
  for (int r = 1; r <= well.rows; ++r) {
    for (int c = 1; c <= well.columns; ++c) {
      const int x = CellCentreX(well, c);
      for (int dx = -6; dx <= 6; ++dx) {
        if (platform::GetPixel(x + dx, CellCentreY(well, r)) != board.cells[c][r] % 16) {
          return false;
        }
      }
    }
  }
  return true;
}

// A repaint passes over rows it found showing their lines before: whatever has drawn over a
// line since, and whichever Board it is given, the lines must show that Board afterwards.
TEST_P(RepaintedWell, MendsCellLinesWhateverDrewOverThemSince) {
  const std::vector<std::pair<const char*, void (*)(int x, int y)>> drawings = {
      {"a small bar", [](int x, int y) { platform::Bar(x - 2, y - 1, x + 2, y + 1); }},
      {"a column", [](int x, int y) { platform::Line(x, y - 3, x, y + 3); }},
      {"a slant", [](int x, int y) { platform::Line(x - 4, y - 2, x + 4, y + 2); }},
      {"a circle", [](int x, int y) { platform::Circle(x, y - 3, 3); }},
      {"a text", [](int x, int y) { platform::OutTextXY(x - 4, y - 3, "##"); }},
      {"a row from off the screen", [](int x, int y) { platform::Line(-40, y, x, y); }},
      {"a clear", [](int, int) { platform::ClearDevice(); }},
  };
  for (const auto& [name, draw] : drawings) {
    for (int row : {1, 13, well().rows - 1}) {
      SCOPED_TRACE(std::string(name) + " in row " + std::to_string(row));
      ASSERT_TRUE(CellLinesShow(board_));
      platform::SetColor(board_.cells[8][row] % 16 == 9 ? 10 : 9);
      platform::SetFillStyle(platform::kSolidFill, platform::GetColor());
      draw(CellCentreX(well(), 8), CellCentreY(well(), row));
      ASSERT_FALSE(CellLinesShow(board_)) << "the drawing missed the cell line";
      falling::RepaintCellLines(board_);
      EXPECT_TRUE(CellLinesShow(board_));
      if (HasFailure()) return;
    }
  }
}

TEST_P(RepaintedWell, DrawsTheCellsOfTheBoardItIsGivenNotTheOneBefore) {
  // A cell changed in the Board alone, nothing drawn.
  board_.cells[3][2] = static_cast<uint8_t>(board_.cells[3][2] == 5 ? 6 : 5);
  board_.cells[well().columns][well().rows - 1] = 0;
  falling::RepaintCellLines(board_);
  EXPECT_TRUE(CellLinesShow(board_));
  // Two Boards of one well in turn.
  Board other = board_;
  for (int r = 1; r < well().rows; r += 2) other.cells[1 + r % well().columns][r] = 4;
  falling::RepaintCellLines(other);
  EXPECT_TRUE(CellLinesShow(other));
  falling::RepaintCellLines(board_);
  EXPECT_TRUE(CellLinesShow(board_));
}

INSTANTIATE_TEST_SUITE_P(BothWells, RepaintedWell,
                         ::testing::Values(WallCase{"Sixfall", &kSixfallWell},
                                           WallCase{"Fivefall", &kFivefallWell}),
                         [](const ::testing::TestParamInfo<WallCase>& info) {
                           return info.param.name;
                         });

class FivefallWell : public WellTest {
 protected:
  void SetUp() override {
    WellTest::SetUp();
    UseWell(kFivefallWell);
    DrawWalls();
  }
};

TEST_F(FivefallWell, ARowIsFullOnlyWhenAllFourteenColumnsHoldACell) {
  FillRowBut(1, 14);
  falling::StoreCell(board_, CellCentreX(well(), 15), CellCentreY(well(), 1),
                     5);  // beyond the well
  EXPECT_EQ(board_.cells[15][1], 0);
  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 0);
  EXPECT_TRUE(LoggedCalls().empty());

  Settle(14, 1, 12);
  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 1);
  EXPECT_EQ(Row(1), EmptyRow());
  EXPECT_EQ(LoggedCalls(), RowSweep(1, 190, 10));
  EXPECT_EQ(backend().ElapsedMilliseconds(), 1400u);
}

TEST_F(FivefallWell, MovedRowsAreRepaintedBlackThenColouredWithoutGapLines) {
  FillRowBut(1, 2);
  FillRow(2);
  FillRow(3);
  FillRowBut(4, 14);
  Settle(9, 5, 11);
  const auto first = Row(1);
  const auto fourth = Row(4);
  const auto fifth = Row(5);

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 0), 2);

  EXPECT_EQ(Row(1), first);
  EXPECT_EQ(Row(2), fourth);
  EXPECT_EQ(Row(3), fifth);
  EXPECT_EQ(Row(4), EmptyRow());
  EXPECT_EQ(Row(5), EmptyRow());
  ExpectScreenShowsBoard();
  EXPECT_EQ(LoggedCalls(), Repeated(RowSweep(0, 190, 10), 2));
  EXPECT_EQ(ShownBackgroundHues(), Flashes(2));
  // Column 14's black bar reaches one pixel into the right wall beside each repainted row.
  EXPECT_EQ(platform::GetPixel(379, CellCentreY(well(), 2)), 0);
  EXPECT_EQ(platform::GetPixel(380, CellCentreY(well(), 2)), 7);
  EXPECT_EQ(platform::GetPixel(379, CellCentreY(well(), 8)), 7);
}

TEST_F(FivefallWell, Row30EndsTheMovingOfAStackThatFillsTheWell) {
  for (int r = 1; r <= 29; ++r) FillRowBut(r, 1 + r % 14);
  FillRow(1);
  Board expected = board_;
  for (int r = 1; r <= 29; ++r) {
    for (int c = 1; c <= 14; ++c) expected.cells[c][r] = board_.cells[c][r + 1];
  }

  EXPECT_EQ(falling::ClearFullRows(board_, 714, 1), 1);

  EXPECT_EQ(board_.cells, expected.cells);
  EXPECT_EQ(Row(29), EmptyRow());
  ExpectScreenShowsBoard();
}

}  // namespace
