// What every piece of every game's catalogue must be, whatever its table says: a closed outline
// of lattice segments around exactly its cells, a pivot that turns the lattice onto itself, a
// pattern that agrees with the cells, and no two pieces alike under turns and mirrors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fivefall/catalogue.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/video.h"
#include "quintolin/catalogue.h"
#include "shape/shape.h"
#include "sixfall/catalogue.h"
#include "tests/support/screen_fixture.h"

namespace {

using shape::Point;
using Cell = std::pair<int, int>;

// One built piece, whatever its cell count, with the pattern its table gives.
struct Piece {
  // Counts from one. It is also the index in the game's catalogue array, while in a vector of
  // pieces the same piece stands at number - 1.
  int number = 0;
  std::vector<Point> outline;           // head to tail
  // Filled by CataloguePiece only; Built leaves it null. It points into the game's catalogue and
  // serves for comparing addresses.
  const shape::Vertex* head = nullptr;  // the outline's first node, where it is stored
  std::vector<Point> cells;
  // Filled by Built only, so it is empty in a piece that comes from CataloguePiece.
  std::vector<Point> turnedCells;  // after a quarter turn about the pivot
  Point pivot;
  Point handle;
  std::string pattern;
};

// Copies each piece out of the typed catalogue in the order of the table rows, so that tests can
// treat shapes of different cell counts alike. A row's number must be a valid index into `cat`.
template <typename S, size_t N, size_t R>
std::vector<Piece> Built(std::array<S, N>& cat,
                         const std::array<shape::PieceRow<S::kCellCount>, R>& rows) {
  std::vector<Piece> pieces;
  for (const auto& row : rows) {
    const S& built = cat[static_cast<size_t>(row.number)];
    Piece piece;
    piece.number = row.number;
    for (const shape::Vertex* v = built.outline; v != nullptr; v = v->next) {
      piece.outline.push_back(v->point);
    }
    piece.cells.assign(built.cells.begin(), built.cells.end());
    // The turn is made on a copy, because RotateShape changes the shape it is given and the
    // catalogue's own piece has to keep its position.
    S turned;
    shape::CopyShape(turned, built);
    shape::RotateShape(turned);
    piece.turnedCells.assign(turned.cells.begin(), turned.cells.end());
    piece.pivot = built.pivot;
    piece.handle = built.handle;
    piece.pattern = std::string(row.pattern);
    pieces.push_back(piece);
  }
  return pieces;
}

// What the falling games do with their whole catalogue on the task screen; Quintolin places its
// pieces on the choice screen its own way (tests/quintolin).
struct TaskScreenCatalogue {
  // The functions hide each game's own shape type, which lets one test body serve catalogues whose
  // types differ.
  std::function<void()> show;  // ShowCatalogue on the built catalogue
  // Both ends are included: (n, n) draws one piece, and a first number above the last draws none.
  std::function<void(int first, int last)> draw;
  std::function<int(int number)> colorOf;
  // Starts with piece 1, so piece n has its offset at index n - 1. The span owns nothing and
  // relies on the game's table staying alive.
  std::span<const shape::DisplayOffset> offsets;
  // The built catalogue's piece `number`, as CataloguePiece reads it.
  std::function<Piece(int number)> piece;
};

struct CatalogueUnderTest {
  const char* game;
  int lattice;
  int cellCount;
  int pieceCount;
  bool handleOnACell;  // otherwise the pivot will do as well
  // Builds into the game's one shared catalogue object below and returns copies of its pieces. The
  // functions in `taskScreen` read that same object, so this has to run before them.
  std::function<std::vector<Piece>()> build;
  std::optional<TaskScreenCatalogue> taskScreen;
};

void PrintTo(const CatalogueUnderTest& c, std::ostream* os) {
  *os << c.game;
}

// Shared by all tests of the program; the lambdas in Catalogues reach them without a capture
// because they are globals.
sixfall::Catalogue sixfallCatalogue;
fivefall::Catalogue fivefallCatalogue;
quintolin::Catalogue quintolinCatalogue;

template <typename S, size_t N>
Piece CataloguePiece(const std::array<S, N>& cat, int number) {
  const S& built = cat[static_cast<size_t>(number)];
  Piece piece;
  piece.number = number;
  // Keeps the address as well as the points, so a test can tell a shape moved in place from one
  // whose nodes were replaced.
  piece.head = built.outline;
  for (const shape::Vertex* v = built.outline; v != nullptr; v = v->next) {
    piece.outline.push_back(v->point);
  }
  piece.cells.assign(built.cells.begin(), built.cells.end());
  piece.pivot = built.pivot;
  piece.handle = built.handle;
  return piece;
}

const std::vector<CatalogueUnderTest>& Catalogues() {
  // Static, because EveryPiece keeps pointers to the elements and they must stay valid while the
  // tests run.
  static const std::vector<CatalogueUnderTest> catalogues = {
      {"Sixfall", 14, 6, 34, false,
       [] {
         sixfall::BuildCatalogue(sixfallCatalogue);
         return Built(sixfallCatalogue, sixfall::kPieceRows);
       },
       TaskScreenCatalogue{
           [] { sixfall::ShowCatalogue(sixfallCatalogue); },
           [](int first, int last) { sixfall::DrawCatalogue(sixfallCatalogue, first, last); },
           sixfall::PieceColor, sixfall::kDisplayOffsets,
           [](int n) { return CataloguePiece(sixfallCatalogue, n); }}},
      {"Fivefall", 14, 5, 12, false,
       [] {
         fivefall::BuildCatalogue(fivefallCatalogue);
         return Built(fivefallCatalogue, fivefall::kPieceRows);
       },
       TaskScreenCatalogue{
           [] { fivefall::ShowCatalogue(fivefallCatalogue); },
           [](int first, int last) { fivefall::DrawCatalogue(fivefallCatalogue, first, last); },
           [](int n) { return n; }, fivefall::kDisplayOffsets,
           [](int n) { return CataloguePiece(fivefallCatalogue, n); }}},
      {"Quintolin", 20, 5, 12, true,
       [] {
         quintolin::BuildCatalogue(quintolinCatalogue);
         return Built(quintolinCatalogue, quintolin::kPieceRows);
       },
       std::nullopt},
  };
  return catalogues;
}

// Even-odd ray casting to the right of (x, y), which never lies on the outline here.
bool Encloses(const std::vector<Point>& outline, double x, double y) {
  bool inside = false;
  // The outline repeats its first point at the end, so the pairs of neighbours already include the
  // closing segment.
  for (size_t i = 0; i + 1 < outline.size(); ++i) {
    const Point a = outline[i];
    const Point b = outline[i + 1];
    // True only for a segment with one end above y and the other not, so horizontal segments drop
    // out and the division below never has a zero divisor. For a 14 by 14 square and the point (7,
    // 7), the side at x = 14 flips `inside` and the side at x = 0 does not, which leaves it true.
    if ((a.y > y) != (b.y > y)) {
      const double crossingX = a.x + (y - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
      if (crossingX > x) inside = !inside;
    }
  }
  return inside;
}

// Drops order and duplicates. A cell listed twice therefore makes the set smaller than the piece's
// cell count, which the cell test relies on.
std::set<Cell> CellSet(const std::vector<Point>& cells) {
  std::set<Cell> set;
  for (const Point& c : cells) set.insert({c.x, c.y});
  return set;
}

// The cells as the pattern draws them: rows top to bottom split by " / ", X a cell.
std::set<Cell> PatternCells(const std::string& pattern, int lattice) {
  std::set<Cell> cells;
  std::istringstream rows(pattern);
  std::string row;
  int r = 0;
  // Reading by words makes each "/" a word of its own, provided that spaces surround it and no row
  // contains one.
  while (rows >> row) {
    if (row == "/") continue;
    for (size_t c = 0; c < row.size(); ++c) {
      if (row[c] == 'X') {
        // The centre of the square in column c and row r: with lattice 14, column 1 of row 0 gives
        // (21, 7).
        cells.insert({lattice / 2 + lattice * static_cast<int>(c), lattice / 2 + lattice * r});
      }
    }
    ++r;
  }
  return cells;
}

// The cell set moved to the origin and sorted, least of the eight turnings and reflections.
std::vector<Cell> CanonicalForm(const std::vector<Point>& piece) {
  std::vector<Cell> best;
  // The remainder by 4 is the number of quarter turns, and from 4 on a reflection follows: 6 means
  // two turns, then the mirror.
  for (int symmetry = 0; symmetry < 8; ++symmetry) {
    std::vector<Cell> cells;
    for (const Point& c : piece) {
      int x = c.x;
      int y = c.y;
      // A quarter turn, (x, y) to (y, -x). The new y is computed from the old x before x is
      // overwritten, so (7, 21) becomes (21, -7).
      for (int t = 0; t < symmetry % 4; ++t) x = std::exchange(y, -x);
      if (symmetry >= 4) x = -x;
      cells.push_back({x, y});
    }
    // Needs at least one cell, as front() of an empty vector is undefined.
    int minX = cells.front().first;
    int minY = cells.front().second;
    for (const Cell& c : cells) {
      minX = std::min(minX, c.first);
      minY = std::min(minY, c.second);
    }
    // Turning leaves negative coordinates, and the shift makes position irrelevant. Cells (7, 7)
    // and (21, 7) turn into (7, -7) and (7, -21), and shift to (0, 14) and (0, 0).
    for (Cell& c : cells) c = {c.first - minX, c.second - minY};
    // Sorting removes the order of the cells, which differs between pieces and turnings; without
    // it equal shapes could compare as different.
    std::sort(cells.begin(), cells.end());
    if (best.empty() || cells < best) best = cells;
  }
  return best;
}

class EveryCatalogue : public shape_test::ScreenTest,
                       public ::testing::WithParamInterface<CatalogueUnderTest> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Builds anew for each test, after the base class has set up the screen, so that a test does
    // not depend on what an earlier one did to the shared catalogue.
    pieces_ = GetParam().build();
  }
  // The falling games' task screen, or a skip for a game that has none.
  const TaskScreenCatalogue* taskScreen() const {
    // Null where the game has no task screen. The skip itself stands in the test bodies, since
    // GTEST_SKIP returns only from the function it is written in.
    return GetParam().taskScreen ? &*GetParam().taskScreen : nullptr;
  }
  // A filled cell is one pixel narrower than the lattice, which leaves a gap to its neighbour: 13
  // * 13 = 169 pixels for lattice 14. Sixfall's 34 pieces of 6 cells thus light 34476 pixels.
  int CellSquarePixels() const { return (GetParam().lattice - 1) * (GetParam().lattice - 1); }
  std::vector<Piece> pieces_;
};

TEST_P(EveryCatalogue, HoldsEveryPieceOnceNumberedFromOne) {
  // Fatal on a mismatch, because the loop indexes the vector up to the expected count.
  ASSERT_EQ(static_cast<int>(pieces_.size()), GetParam().pieceCount);
  for (int n = 1; n <= GetParam().pieceCount; ++n) EXPECT_EQ(pieces_[n - 1].number, n);
}

// One piece of one game's catalogue.
struct PieceUnderTest {
  // Points into the static vector of Catalogues.
  const CatalogueUnderTest* catalogue;
  int number;
};

void PrintTo(const PieceUnderTest& p, std::ostream* os) {
  *os << p.catalogue->game << " piece " << p.number;
}

std::vector<PieceUnderTest> EveryPiece() {
  std::vector<PieceUnderTest> pieces;
  for (const CatalogueUnderTest& catalogue : Catalogues()) {
    // Goes by the declared piece count and builds nothing, so a catalogue that turns out too short
    // is caught in the fixture's SetUp.
    for (int n = 1; n <= catalogue.pieceCount; ++n) pieces.push_back({&catalogue, n});
  }
  return pieces;
}

class EveryPieceOfEveryGame : public ::testing::TestWithParam<PieceUnderTest> {
 protected:
  void SetUp() override {
    platform::ResetPlatformState();
    const std::vector<Piece> pieces = GetParam().catalogue->build();
    // A fatal failure in SetUp keeps the test body from running, so no test works on a piece that
    // was never set.
    ASSERT_GE(static_cast<int>(pieces.size()), GetParam().number);
    piece_ = pieces[static_cast<size_t>(GetParam().number - 1)];
  }
  void TearDown() override { platform::ResetPlatformState(); }
  const CatalogueUnderTest& game() const { return *GetParam().catalogue; }
  Piece piece_;
};

TEST_P(EveryPieceOfEveryGame, OutlineIsAClosedLatticePolylineOfStraightSegments) {
  const int lattice = game().lattice;
  const auto& outline = piece_.outline;
  // The smallest closed outline is a rectangle: four corners and the first one repeated.
  ASSERT_GE(outline.size(), 5u);
  EXPECT_EQ(outline.front(), outline.back());
  for (size_t i = 0; i + 1 < outline.size(); ++i) {
    const Point a = outline[i];
    const Point b = outline[i + 1];
    // Exactly one coordinate may stay the same: if both do, the segment has no length, and if
    // neither does, it is slanted.
    EXPECT_TRUE((a.x == b.x) != (a.y == b.y)) << "segment " << i << " is not axis-parallel";
  }
  int left = 1000;
  int top = 1000;
  for (const Point& p : outline) {
    EXPECT_EQ(p.x % lattice, 0);
    EXPECT_EQ(p.y % lattice, 0);
    left = std::min<int>(left, p.x);
    top = std::min<int>(top, p.y);
  }
  EXPECT_EQ(left, 0) << "the local frame starts at the bounding box's top-left corner";
  EXPECT_EQ(top, 0);
}

TEST_P(EveryPieceOfEveryGame, CellsAreExactlyTheCentresOfTheEnclosedSquaresAndThePattern) {
  const int lattice = game().lattice;
  std::set<Cell> enclosed;
  // Samples the centres of an 8 by 8 field of squares, for lattice 14 the coordinates 7, 21 and so
  // on to 105. They lie half a square off the lattice lines, as Encloses requires. A cell outside
  // the field would be missing from `enclosed` and fail the comparison.
  for (int y = lattice / 2; y < 8 * lattice; y += lattice) {
    for (int x = lattice / 2; x < 8 * lattice; x += lattice) {
      if (Encloses(piece_.outline, x, y)) enclosed.insert({x, y});
    }
  }
  EXPECT_EQ(CellSet(piece_.cells), enclosed);
  EXPECT_EQ(static_cast<int>(CellSet(piece_.cells).size()), game().cellCount) << "all cells differ";
  EXPECT_EQ(CellSet(piece_.cells), PatternCells(piece_.pattern, lattice)) << piece_.pattern;
}

TEST_P(EveryPieceOfEveryGame, PivotTurnsTheLatticeOntoItself) {
  const int lattice = game().lattice;
  const int half = lattice / 2;
  // On a lattice corner or a square's centre: both coordinates congruent modulo the lattice.
  EXPECT_EQ(piece_.pivot.x % lattice, piece_.pivot.y % lattice);
  // With lattice 14, pivots (14, 28) and (7, 21) pass both tests. (7, 14), the middle of a
  // square's side, fails the one above: a quarter turn about it would move centres onto corners.
  EXPECT_TRUE(piece_.pivot.x % half == 0 && piece_.pivot.y % half == 0);
  for (const Point& c : piece_.turnedCells) {
    // Turned cells can have negative coordinates, for which % gives a negative remainder; adding
    // the lattice and reducing again brings it into 0 to lattice - 1.
    EXPECT_EQ(((c.x - half) % lattice + lattice) % lattice, 0);
    EXPECT_EQ(((c.y - half) % lattice + lattice) % lattice, 0);
  }
}

TEST_P(EveryPieceOfEveryGame, HandleLiesOnACellOrWhereTheGameAllowsOnThePivot) {
  const bool onACell =
      std::find(piece_.cells.begin(), piece_.cells.end(), piece_.handle) != piece_.cells.end();
  // A handle off the cells passes only if it equals the pivot and the game permits that;
  // Quintolin's entry does not.
  EXPECT_TRUE(onACell || (!game().handleOnACell && piece_.handle == piece_.pivot));
}

INSTANTIATE_TEST_SUITE_P(Pieces, EveryPieceOfEveryGame, ::testing::ValuesIn(EveryPiece()),
                         [](const auto& info) {
                           // Gives names such as SixfallPiece3, unique because the number follows
                           // the game.
                           return std::string(info.param.catalogue->game) + "Piece" +
                                  std::to_string(info.param.number);
                         });

TEST_P(EveryCatalogue, PiecesDifferUnderTurningAndMirroring) {
  std::set<std::vector<Cell>> forms;
  for (const Piece& piece : pieces_) {
    // insert reports false when the same form is already there, that is, when an earlier piece can
    // be turned or mirrored into this one.
    EXPECT_TRUE(forms.insert(CanonicalForm(piece.cells)).second)
        << "piece " << piece.number << " repeats another";
  }
}

TEST_P(EveryCatalogue, ShowingLeavesEveryPieceWhereItWasAndDrawsTheSamePictureTwice) {
  const TaskScreenCatalogue* task = taskScreen();
  if (task == nullptr) GTEST_SKIP() << GetParam().game << " shows no task screen";
  std::vector<Piece> before;
  // Taken before the first showing, since show works on the catalogue itself and not on these
  // copies.
  for (int n = 1; n <= GetParam().pieceCount; ++n) before.push_back(task->piece(n));
  task->show();
  // A copy of the pixels, as the screen is cleared and drawn again below. A piece left displaced
  // by the first showing would change the second picture.
  const auto firstPicture = platform::Video().pixels;
  platform::ClearDevice();
  task->show();
  EXPECT_TRUE(platform::Video().pixels == firstPicture);
  for (int n = 1; n <= GetParam().pieceCount; ++n) {
    SCOPED_TRACE("piece " + std::to_string(n));
    const Piece after = task->piece(n);
    const Piece& was = before[static_cast<size_t>(n - 1)];
    EXPECT_EQ(after.pivot, was.pivot);
    EXPECT_EQ(after.handle, was.handle);
    EXPECT_EQ(after.cells, was.cells);
    EXPECT_EQ(after.outline, was.outline);
    EXPECT_EQ(after.head, was.head);  // moved in place, not copied
  }
}

TEST_P(EveryCatalogue, TaskScreenShowsEachPieceAtItsPlaceInItsColour) {
  const TaskScreenCatalogue* task = taskScreen();
  if (task == nullptr) GTEST_SKIP() << GetParam().game << " shows no task screen";
  task->show();
  for (int n = 1; n <= GetParam().pieceCount; ++n) {
    // The cells read here are in the piece's local frame, so the offset has to be added to find
    // them on the screen.
    const auto [dx, dy] = task->offsets[static_cast<size_t>(n - 1)];
    for (const Point& c : task->piece(n).cells) {
      EXPECT_EQ(platform::GetPixel(c.x + dx, c.y + dy), task->colorOf(n) % 16) << "piece " << n;
    }
  }
  // No two pieces overlap and nothing else is drawn.
  EXPECT_EQ(shape_test::LitPixels(),
            GetParam().pieceCount * GetParam().cellCount * CellSquarePixels());
  EXPECT_EQ(platform::GetColor(), 15);
}

TEST_P(EveryCatalogue, DrawCatalogueFillsEachPieceInItsColourAndEndsInWhite) {
  const TaskScreenCatalogue* task = taskScreen();
  if (task == nullptr) GTEST_SKIP() << GetParam().game << " shows no task screen";
  for (int n = 1; n <= GetParam().pieceCount; ++n) {
    platform::ClearDevice();
    // Set to something other than 15, so that the 15 found afterwards must come from the drawing
    // call.
    platform::SetColor(0);
    task->draw(n, n);
    for (const Point& c : task->piece(n).cells) {
      EXPECT_EQ(platform::GetPixel(c.x, c.y), task->colorOf(n) % 16) << "piece " << n;
    }
    // Counting all lit pixels shows that nothing was drawn beside the cells: 6 * 169 = 1014 for a
    // Sixfall piece.
    EXPECT_EQ(shape_test::LitPixels(), GetParam().cellCount * CellSquarePixels()) << "piece " << n;
    EXPECT_EQ(platform::GetColor(), 15);
  }
  platform::ClearDevice();
  platform::SetColor(3);
  // An empty range, first above last: nothing is drawn, yet the colour still changes from 3 to 15.
  task->draw(5, 4);
  EXPECT_EQ(shape_test::LitPixels(), 0);
  EXPECT_EQ(platform::GetColor(), 15);
}

INSTANTIATE_TEST_SUITE_P(Games, EveryCatalogue, ::testing::ValuesIn(Catalogues()),
                         [](const auto& info) { return std::string(info.param.game); });

}  // namespace
