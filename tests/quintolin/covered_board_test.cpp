// A whole board covered by nine pieces through the replay tool, the screen checked after every
// put-down; covered or not, the board is left only with 'e'.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/quintolin/quintolin_scenario.h"

namespace {

using quintolin_test::CellsShow;
using quintolin_test::ColorElsewhere;
using quintolin_test::kToChoice;
using quintolin_test::Picture;
using quintolin_test::Point;
using quintolin_test::QuintolinScenario;
using quintolin_test::ShowsChoiceLines;
using quintolin_test::ShowsHelpLine;
using quintolin_test::Snap;

// Board 4, the tripled square with a cell below its left column, square by square from
// (250, 190) in steps of 20; a hex digit is the piece that covers the square.
constexpr std::string_view kCovered[] = {
    "1223cc", "12333c", "1273cc", "127774", "159744", "559944", "589...", "589...", "888...",
};

// The cursor keys from where the last put-down left it to the piece at home, then what is done
// with the piece in hand before it is put down.
struct Placement {
  int piece;
  const char* toPiece;
  const char* inHand;
};

constexpr Placement kPlacements[] = {
    {1, "K K K K K K K K K H H H H H H H", "M M M M M M M M M M M P P P P P P P P"},
    {2, "K K K K K K K K K H H H H H H H H H H", "M M M M M M M M M M P P P P P P P P"},
    {3, "K K K K K K H H H H H H H", "M M M M M M M M P P P P P P P P"},
    {12, "K K K K K K K K K K K K K H H", "d M M M M M M M M M M M M M M P P P"},
    {7, "M M M M M M H H H H H H H H", "s d K K K K K K K K P P P P P P P P P P"},
    {4, "K K K K H H H H H H H H H H", "d d M M M M M P P P P P P P P P P P"},
    {5, "K K H H H H H H H H H H H H", "d K K P P P P P P P P P P P P P P"},
    {9, "M M M M M M M M M M M M M M M H H H H H H H H H H",
     "s d K K K K K K K K K K K K K P P P P P P P P P"},
    {8, "M M M M M M M M M M M M M H H H H H H H H H H H H H",
     "d d K K K K K K K K K K K K K K P P P P P P P P P P P P P P"},
};

// The squares piece n covers when the board is done.
std::vector<Point> SquaresOf(int n) {
  std::vector<Point> squares;
  for (int row = 0; row < 9; ++row) {
    for (int column = 0; column < 6; ++column) {
      const char c = kCovered[row][column];
      if (c != '.' && std::stoi(std::string(1, c), nullptr, 16) == n) {
        squares.push_back(
            {static_cast<int16_t>(250 + 20 * column), static_cast<int16_t>(190 + 20 * row)});
      }
    }
  }
  return squares;
}

TEST_F(QuintolinScenario, NinePiecesCoverBoardFourAndOnlyEEndsIt) {
  // Board 4 is chosen at piece 4's top left cell (210, 30); play starts at (210, 210).
  std::string script = std::string(kToChoice) + "key K K K K K H H H H H H H H H H H H Space\n";
  for (size_t i = 0; i < std::size(kPlacements); ++i) {
    script += std::string("key ") + kPlacements[i].toPiece + " Space\n";
    script += std::string("key ") + kPlacements[i].inHand + " Space\n";
    script += Snap("placed" + std::to_string(i + 1));
  }
  script += "key f x d s Enter\n" + Snap("covered") + "key e\n" + Snap("choice");
  Play(script);

  std::set<int> placed;
  for (size_t i = 0; i < std::size(kPlacements); ++i) {
    SCOPED_TRACE("after piece " + std::to_string(kPlacements[i].piece));
    placed.insert(kPlacements[i].piece);
    const Picture picture = Snapshot("placed" + std::to_string(i + 1));
    for (int n = 1; n <= 12; ++n) {
      const std::vector<Point> squares = SquaresOf(n);
      if (placed.count(n) != 0) {
        EXPECT_TRUE(CellsShow(picture, squares, n)) << "piece " << n << " on the board";
        EXPECT_EQ(ColorElsewhere(picture, squares, n), 0) << "piece " << n << " only there";
      } else {
        for (const Point& p : squares) EXPECT_EQ(picture.At(p.x, p.y), 0) << "piece " << n;
      }
    }
  }

  const Picture covered = Snapshot("covered");
  EXPECT_EQ(covered.colors, Snapshot("placed9").colors);
  EXPECT_TRUE(ShowsHelpLine(covered));
  EXPECT_TRUE(ShowsChoiceLines(Snapshot("choice")));
}

}  // namespace
