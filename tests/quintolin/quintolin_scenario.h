// Quintolin run through the replay tool, and readers of the screens it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "quintolin/catalogue.h"
#include "shape/shape.h"
#include "tests/support/replay_scenario.h"

namespace quintolin_test {

using scenario::Picture;
using shape::Point;

inline constexpr scenario::GameUnderTest kQuintolin = {"quintolin", "", ""};

// Past the welcome and the task text to the choice screen.
inline constexpr char kToChoice[] = "key x x\n";
// From the choice screen's start (310, 270) to piece 11 at (530, 270): board 11, whose area
// 240..420 x 180..360 leaves the play cursor's start (210, 210) on background.
inline constexpr char kChooseBoard11[] =
    "key Right Right Right Right Right Right Right Right Right "
    "Right Right Space\n";
// From the play cursor's start (210, 210) up to (210, 30), a cell of piece 4.
inline constexpr char kToPiece4[] = "key Up Up Up Up Up Up Up Up Up\n";

class QuintolinScenario : public scenario::ReplayScenario {
 protected:
  void SetUp() override {
    UseGame(kQuintolin);
    ReplayScenario::SetUp();
  }

  // Replays and expects the program to run until the script runs out or it says goodbye.
  scenario::ReplayRun Play(const std::string& script) {
    scenario::ReplayRun run = Replay(script);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    return run;
  }
};

// The screen as it stands when the program next waits for a key, as out/NAME.png.
inline std::string Snap(const std::string& name) {
  return "wait 10\nsnap " + name + "\n";
}

// Piece n's cells at its place on the choice and play screens.
inline std::vector<Point> HomeCells(int n) {
  std::vector<Point> cells;
  const auto& row = quintolin::kPieceRows[n - 1];
  const auto [dx, dy] = quintolin::kDisplayOffsets[n - 1];
  for (const Point& c : row.cells) {
    cells.push_back({static_cast<int16_t>(c.x + dx), static_cast<int16_t>(c.y + dy)});
  }
  return cells;
}

inline std::vector<Point> Moved(std::vector<Point> cells, int dx, int dy) {
  for (Point& c : cells) shape::MovePoint(c, dx, dy);
  return cells;
}

// True when every one of `cells` shows `color` at its centre and at its square's edges level
// with and below it (clear of the cursor circle and of the help line above the top row).
inline bool CellsShow(const Picture& picture, const std::vector<Point>& cells, int color) {
  for (const Point& c : cells) {
    const Point samples[] = {{c.x, c.y},
                             {static_cast<int16_t>(c.x - 9), c.y},
                             {static_cast<int16_t>(c.x + 9), c.y},
                             {static_cast<int16_t>(c.x - 9), static_cast<int16_t>(c.y + 9)},
                             {static_cast<int16_t>(c.x + 9), static_cast<int16_t>(c.y + 9)}};
    for (const Point& p : samples) {
      if (picture.At(p.x, p.y) != color) return false;
    }
  }
  return true;
}

// The cursor circle (radius 5) around p: its four extreme points are white.
inline bool CursorAt(const Picture& picture, Point p) {
  return picture.At(p.x + 5, p.y) == 15 && picture.At(p.x - 5, p.y) == 15 &&
         picture.At(p.x, p.y + 5) == 15 && picture.At(p.x, p.y - 5) == 15;
}

// Pixels of `color` outside the squares of `cells`.
inline int ColorElsewhere(const Picture& picture, const std::vector<Point>& cells, int color) {
  int count = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) != color) continue;
      bool inCell = false;
      for (const Point& c : cells) {
        inCell = inCell || (std::abs(x - c.x) <= 9 && std::abs(y - c.y) <= 9);
      }
      count += !inCell;
    }
  }
  return count;
}

inline int CountColor(const Picture& picture, int color) {
  int count = 0;
  for (uint8_t c : picture.colors) count += c == color;
  return count;
}

// Any white pixel in the rows y..y+7 between x and x + width: a line of text stands there.
inline bool TextInRow(const Picture& picture, int x, int y, int width) {
  for (int row = y; row < y + 8; ++row) {
    for (int column = x; column < x + width; ++column) {
      if (picture.At(column, row) == 15) return true;
    }
  }
  return false;
}

// The help line of play at (20, 1), and the start of the choice screen's first line at
// (100, 200), left of any board's outline and of the play cursor's start.
inline bool ShowsHelpLine(const Picture& picture) {
  return TextInRow(picture, 20, 1, 520);
}
inline bool ShowsChoiceLines(const Picture& picture) {
  return TextInRow(picture, 100, 200, 100);
}

}  // namespace quintolin_test
