// Long Fivefall games steered from inside the backend. The screen is the game's collision model
// and the Board only its record, so whatever the falls, drops, touch-ups, cell lines and the
// repaint of moved rows draw must agree with the Board: at every piece start the inside of the
// well shows each settled cell as its 13 x 13 square in its colour and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "falling/round.h"
#include "fivefall/catalogue.h"
#include "fivefall/keys.h"
#include "fivefall/round_rules.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "platform/video.h"
#include "shape/shape.h"

namespace {

using falling::Board;
using falling::CellCentreX;
using falling::CellCentreY;
using falling::WellGeometry;
using fivefall::Shape;

constexpr int kHalf = Shape::kCellHalfSize;
constexpr int kLattice = 14;
constexpr int kTopRow = 29;  // the highest row a settled cell reaches
constexpr falling::ActionKeys kKeys = fivefall::kDefaultKeys;
constexpr uint8_t kExtended = 0;  // the arrows arrive as 0 and their scan code

// Deals the pieces and serves the keys of a round, and compares the screen with the Board at
// every piece start: the previous piece has settled, its rows are cleared and repainted and the
// walls redrawn, and the new piece is not placed yet. Keys that are served all wait at once, so
// the round handles them one after another before its next fall step.
class WatchedRound : public platform::HeadlessBackend {
 public:
  WatchedRound(const falling::FallingPieces<Shape>& pieces, const Board& board)
      : HeadlessBackend(Options()), pieces_(pieces), board_(board) {}

  // Virtual time only: the headless clock's idle rule would end a program that reads no script.
  void Delay(uint16_t /*milliseconds*/) override { lastCall_ = Call::kDelay; }

  std::optional<uint32_t> ForcedRandom(uint32_t n) final {
    lastCall_ = Call::kRandom;
    ++wellChecks_;
    CheckWell();
    keys_.clear();
    next_ = 0;
    ++piecesStarted_;
    return StartPiece(n);
  }

  bool KeyPressed() final {
    // A wait followed by a poll: the piece has just made a fall step.
    if (lastCall_ == Call::kDelay) CheckTouchUp();
    lastCall_ = Call::kPoll;
    if (next_ >= keys_.size()) Steer();
    return next_ < keys_.size();
  }

  uint8_t ReadKey() final {
    lastCall_ = Call::kRead;
    if (next_ >= keys_.size()) {
      ADD_FAILURE() << "the round read a key that was not waiting";
      return kKeys.giveUp;
    }
    return keys_[next_++];
  }

  int wellChecks() const { return wellChecks_; }
  int touchUpChecks() const { return touchUpChecks_; }
  int mismatchCount() const { return mismatchCount_; }
  const std::vector<std::string>& mismatches() const { return mismatches_; }

 protected:
  // The piece number 0..n-1 for the piece that starts now; may serve keys at once.
  virtual uint32_t StartPiece(uint32_t n) = 0;
  // At every poll while no key is waiting; may serve keys.
  virtual void Steer() = 0;

  void Serve(std::vector<uint8_t> keys) {
    keys_ = std::move(keys);
    next_ = 0;
  }
  const Shape& piece() const { return pieces_.currentPiece; }
  const Board& board() const { return board_; }
  const WellGeometry& well() const { return *board_.well; }

 private:
  enum class Call { kNone, kRandom, kPoll, kRead, kDelay };

  static platform::HeadlessOptions Options() {
    platform::HeadlessOptions options;
    options.writeFinalSnapshot = false;
    return options;
  }

  void Mismatch(const std::string& when, const std::string& what) {
    ++mismatchCount_;
    if (mismatches_.size() < 20) mismatches_.push_back(when + ": " + what);
  }

  // From row 29's square down to the bottom wall: a pixel inside a cell's square shows the
  // cell's stored colour, every other pixel the background.
  void CheckWell() {
    const WellGeometry& w = well();
    const uint8_t* pixels = platform::Video().pixels.data();
    const int top = CellCentreY(w, kTopRow) - kHalf;
    for (int y = top; y < w.bottomWall.y1; ++y) {
      const int row = (w.bottomY - y + kLattice / 2) / kLattice;
      const bool inRow = std::abs(y - CellCentreY(w, row)) <= kHalf;
      const uint8_t* line = pixels + static_cast<size_t>(y) * platform::kScreenWidth;
      for (int x = w.insideLeft; x <= w.insideRight; ++x) {
        const int column = (x - CellCentreX(w, 0) + kLattice / 2) / kLattice;
        const bool inSquare = inRow && std::abs(x - CellCentreX(w, column)) <= kHalf;
        const int expected = inSquare ? board_.cells[column][row] % 16 : 0;
        if (line[x] != expected) {
          Mismatch("after piece " + std::to_string(piecesStarted_),
                   "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                       std::to_string(line[x]) + ", the Board says " + std::to_string(expected) +
                       " (column " + std::to_string(column) + ", row " + std::to_string(row) +
                       (inSquare ? ")" : ", between squares)"));
        }
      }
    }
  }

  // The cell lines repainted at every settling would hide a cut that the falling piece left, so
  // this looks during the fall: right after a step onto a row, the middle line of a settled cell
  // directly above a cell of the piece shows its colour, also where erasing the outline of a
  // piece tucked half a cell under that cell had cut the line.
  void CheckTouchUp() {
    for (const shape::Point& cell : piece().cells) {
      if (cell.y % kLattice != 0) continue;  // half-way between rows
      uint8_t column = 0;
      uint8_t row = 0;
      falling::CellIndex(well(), cell.x, cell.y, column, row);
      if (column < 1 || column > well().columns || row < 1 || row >= well().rows) continue;
      const int color = board_.cells[column][row + 1] % 16;
      if (color == 0) continue;
      ++touchUpChecks_;
      const int y = cell.y - kLattice;
      for (int x = cell.x - kHalf; x <= cell.x + kHalf; ++x) {
        const int shown = platform::GetPixel(x, y);
        if (shown != color) {
          Mismatch("piece " + std::to_string(piecesStarted_) + " falling",
                   "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                       std::to_string(shown) + " above the piece, the Board says " +
                       std::to_string(color));
        }
      }
    }
  }

  const falling::FallingPieces<Shape>& pieces_;
  const Board& board_;
  std::vector<uint8_t> keys_;
  size_t next_ = 0;
  Call lastCall_ = Call::kNone;
  int piecesStarted_ = 0;
  int wellChecks_ = 0;
  int touchUpChecks_ = 0;
  int mismatchCount_ = 0;
  std::vector<std::string> mismatches_;
};

// A small greedy player with its own seeded dealer. It tries every mirror, turn and shift of the
// piece with the round's own kernel calls on the real screen (a copy moved or turned, kept only
// where CellsFree finds background), so it knows where each choice lands, and takes the best.
// Most pieces are steered at once and dropped, some only steered and left to land by themselves,
// and some fall untouched until they are near the stack and are steered (and perhaps dropped)
// from there. Once `target` pieces are dealt it gives up, which ends the game.
class GreedyPlayer : public WatchedRound {
 public:
  GreedyPlayer(const falling::FallingPieces<Shape>& pieces, const Board& board, int target,
               uint32_t seed)
      : WatchedRound(pieces, board), target_(target), random_(seed) {}

  bool done() const { return done_; }
  int selfSettled() const { return selfSettled_; }
  int lateSteered() const { return lateSteered_; }

 protected:
  uint32_t StartPiece(uint32_t n) override {
    const auto number = static_cast<uint32_t>(random_() % n);
    if (++dealt_ > target_) {
      // Only this last piece is stored in another row than it is drawn in: given up where it
      // enters, half-way between two rows.
      Serve({kKeys.giveUp});
      planned_ = true;
      done_ = true;
      return number;
    }
    planned_ = false;
    const uint32_t roll = random_() % 100;
    drop_ = roll < 60 || (roll >= 75 && roll < 88);
    late_ = roll >= 75;
    // Half a cell above the stack is as low as a piece can be and still fall.
    lateClearance_ = kLowestClearance + static_cast<int>(random_() % 4) * falling::kFallStep;
    return number;
  }

  void Steer() override {
    if (planned_ || (late_ && Clearance() > lateClearance_)) return;
    planned_ = true;
    if (late_) ++lateSteered_;
    if (!drop_) ++selfSettled_;
    Plan();
  }

 private:
  // Pixels between the squares of a piece half a cell above the stack and the stack's squares.
  static constexpr int kLowestClearance = 8;

  // How far the lowest part of the piece is above the stack in its columns, in pixels.
  int Clearance() const {
    int clearance = INT_MAX;
    for (const shape::Point& cell : piece().cells) {
      uint8_t column = 0;
      uint8_t row = 0;
      falling::CellIndex(well(), cell.x, cell.y, column, row);
      if (column < 1 || column > well().columns) return 0;
      int stackTop = well().bottomWall.y1;
      for (int r = kTopRow; r >= 1; --r) {
        if (board().cells[column][r] != 0) {
          stackTop = CellCentreY(well(), r) - kHalf;
          break;
        }
      }
      clearance = std::min(clearance, stackTop - (cell.y + kHalf) - 1);
    }
    return clearance;
  }

  // One action key as the round handles it. The copy has no outline, so the player allocates
  // nothing and draws nothing.
  template <typename Action>
  static void Try(Shape& piece, Action action) {
    Shape trial = piece;
    action(trial);
    if (shape::CellsFree(trial, 0)) piece = trial;
  }

  // A drop settles at the first place that does not fit, a piece left alone at its first
  // refused step.
  Shape Landing(Shape piece) const {
    if (!drop_) shape::MoveShape(piece, 0, falling::kFallStep);
    while (shape::CellsFree(piece, 0)) shape::MoveShape(piece, 0, falling::kFallStep);
    return piece;
  }

  // Higher is better: a low landing that fills rows, and a stack with few holes, few changes
  // between filled and empty along rows and columns, and no deep wells (Dellacherie's
  // hand-tuned weights). A landing outside the rows the Board holds, or one that ends
  // the game, only when nothing else is left.
  double Value(const Shape& landing) const {
    // Column 0, the column right of the last and row 0 stand for the walls and the floor.
    constexpr int kColumns = falling::kMaxColumns + 2;
    constexpr int kRows = falling::kMaxRows + 2;
    bool filled[kColumns][kRows] = {};
    bool ofPiece[kColumns][kRows] = {};
    const WellGeometry& w = well();
    const int columns = w.columns;
    const auto& cells = board().cells;
    for (int c = 0; c <= columns + 1; ++c) {
      for (int r = 0; r <= kTopRow; ++r) {
        filled[c][r] = c == 0 || c > columns || r == 0 || cells[c][r] != 0;
      }
    }
    double landingHeight = 0;
    for (const shape::Point& cell : landing.cells) {
      uint8_t column = 0;
      uint8_t row = 0;
      falling::CellIndex(w, cell.x, cell.y, column, row);
      if (column < 1 || column > columns || row < 1 || row > kTopRow) return -1e9;
      filled[column][row] = true;
      ofPiece[column][row] = true;
      landingHeight += row / static_cast<double>(Shape::kCellCount);
    }
    const double gameOver = landing.pivot.y < fivefall::kFivefallRules.gameOverPivotY ? -1e6 : 0;
    int kept = 0;
    int cleared = 0;
    int erodedCells = 0;
    for (int r = 1; r <= kTopRow; ++r) {
      bool full = true;
      for (int c = 1; c <= columns; ++c) full = full && filled[c][r];
      if (full) {
        ++cleared;
        for (int c = 1; c <= columns; ++c) erodedCells += ofPiece[c][r];
        continue;
      }
      ++kept;
      for (int c = 1; c <= columns; ++c) filled[c][kept] = filled[c][r];
    }
    for (int r = kept + 1; r <= kTopRow; ++r) {
      for (int c = 1; c <= columns; ++c) filled[c][r] = false;
    }
    int rowChanges = 0;
    for (int r = 1; r <= kTopRow; ++r) {
      for (int c = 1; c <= columns + 1; ++c) rowChanges += filled[c - 1][r] != filled[c][r];
    }
    int columnChanges = 0;
    int holes = 0;
    int wells = 0;
    for (int c = 1; c <= columns; ++c) {
      bool covered = false;
      int depth = 0;
      for (int r = kTopRow; r >= 1; --r) {
        columnChanges += filled[c][r] != filled[c][r - 1];
        if (filled[c][r]) {
          covered = true;
          depth = 0;
        } else if (covered) {
          ++holes;
        } else if (filled[c - 1][r] && filled[c + 1][r]) {
          wells += ++depth;
        } else {
          depth = 0;
        }
      }
    }
    return gameOver - landingHeight + cleared * erodedCells - rowChanges - columnChanges -
           4.0 * holes - wells;
  }

  void Plan() {
    // The round erases the outline before it handles the first key; doing it now lets the
    // trials read the screen that the round's own trials will read.
    shape::EraseOutline(piece());
    Shape start = piece();
    shape::ClearOutline(start);

    double best = -1e18;
    std::vector<uint8_t> bestKeys;
    // Symmetric pieces reach the same cells in several ways; each is tried once, with the
    // fewest keys.
    std::vector<std::array<shape::Point, Shape::kCellCount>> tried;
    for (int mirror = 0; mirror <= 1; ++mirror) {
      for (int turns = 0; turns <= 3; ++turns) {
        Shape turned = start;
        std::vector<uint8_t> keys;
        if (mirror == 1) {
          Try(turned, [](Shape& s) { shape::MirrorShape(s); });
          keys.push_back(kKeys.mirror);
        }
        for (int t = 0; t < turns; ++t) {
          Try(turned, [](Shape& s) { shape::RotateShape(s); });
          keys.push_back(kKeys.rotate);
        }
        auto cells = turned.cells;
        std::sort(cells.begin(), cells.end(), [](shape::Point a, shape::Point b) {
          return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        if (std::find(tried.begin(), tried.end(), cells) != tried.end()) continue;
        tried.push_back(cells);
        for (const int direction : {-1, 1}) {
          Shape moved = turned;
          std::vector<uint8_t> moveKeys = keys;
          for (int shifts = 0; shifts <= well().columns; ++shifts) {
            if (shifts > 0) {
              const shape::Point before = moved.pivot;
              Try(moved, [direction](Shape& s) { shape::MoveShape(s, direction * kLattice, 0); });
              if (moved.pivot == before) break;  // refused: further shifts change nothing
              moveKeys.push_back(kExtended);
              moveKeys.push_back(direction < 0 ? kKeys.left : kKeys.right);
            }
            const double value = Value(Landing(moved));
            if (value > best || (value == best && moveKeys.size() < bestKeys.size())) {
              best = value;
              bestKeys = moveKeys;
            }
          }
        }
      }
    }
    if (drop_) bestKeys.push_back(kKeys.drop);
    Serve(std::move(bestKeys));
  }

  const int target_;
  std::mt19937 random_;
  int dealt_ = 0;
  bool done_ = false;
  bool planned_ = false;
  bool drop_ = true;
  bool late_ = false;
  int lateClearance_ = 0;
  int selfSettled_ = 0;
  int lateSteered_ = 0;
};

class FivefallLongGame : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetPlatformState(); }
  void TearDown() override { platform::ResetPlatformState(); }

  template <typename Player, typename... Args>
  Player& Install(Args&&... args) {
    auto player = std::make_unique<Player>(pieces_, board_, std::forward<Args>(args)...);
    Player& installed = *player;
    platform::InstallBackend(std::move(player));
    int driver = platform::kDetect;
    int mode = 0;
    platform::InitGraph(driver, mode, "d:\\assemble");
    fivefall::BuildCatalogue(catalogue_);
    mark_ = platform::Mark();
    falling::ClearBoard(board_);
    return installed;
  }

  // Sound off and the reference calibration: the waits cost virtual time only.
  falling::RoundResult Play() {
    return falling::PlayRound(fivefall::kFivefallRules, fivefall::kDefaultKeys,
                              std::span<const Shape>(catalogue_), pieces_, board_, mark_, 0, 714,
                              std::span<int16_t>(dealt_));
  }

  static void ExpectNoMismatch(const WatchedRound& watcher) {
    std::string first;
    for (const std::string& mismatch : watcher.mismatches()) first += "\n" + mismatch;
    EXPECT_EQ(watcher.mismatchCount(), 0) << "the first of them:" << first;
  }

  fivefall::Catalogue catalogue_;
  falling::FallingPieces<Shape> pieces_;
  Board board_{fivefall::kFivefallRules.well};
  platform::HeapMark mark_;
  std::array<int16_t, fivefall::kPieceCount + 1> dealt_{};
};

TEST_F(FivefallLongGame, AfterEverySettledPieceTheWellShowsExactlyTheBoard) {
  constexpr int kPieces = 360;
  GreedyPlayer& player = Install<GreedyPlayer>(kPieces, 20240917u);
  int rows = 0;
  int rounds = 0;
  // A game lost by height before the pieces are dealt goes on with a fresh well.
  while (!player.done()) {
    ASSERT_LT(rounds, 10) << "the player keeps losing";
    if (rounds > 0) {
      platform::ClearDevice();
      falling::ClearBoard(board_);
    }
    rows += Play().lines;
    ++rounds;
  }
  ExpectNoMismatch(player);
  // Enough happened for the comparison to mean something.
  EXPECT_EQ(player.wellChecks(), kPieces + 1) << "every piece start, the given-up one's too";
  EXPECT_GE(rows, 60);
  EXPECT_GE(player.selfSettled(), 50);
  EXPECT_GE(player.lateSteered(), 50);
  std::printf(
      "%d pieces in %d rounds, %d rows cleared, %d well checks, %d left to land, %d steered late\n",
      kPieces, rounds, rows, player.wellChecks(), player.selfSettled(), player.lateSteered());
}

// Tucked pieces are rare in greedy play, so here are two. Each horizontal bar falls in columns
// 3..7 to half-way between rows 3 and 2 and moves right, under a settled cell at column 8, row 3;
// erasing its outline there cuts that cell's middle line. The first bar falls on to row 1, and
// its step onto row 2 mends the line at once. The second lands on the first where it tucked, so
// only the cell lines redrawn at its settling mend the cut.
class TuckUnderAnOverhang : public WatchedRound {
 public:
  using WatchedRound::WatchedRound;

 protected:
  uint32_t StartPiece(uint32_t /*n*/) override {
    tucked_ = false;
    if (++started_ <= 2) {
      Serve({kKeys.rotate, kExtended, kKeys.left});
    } else {
      Serve({kKeys.giveUp});
    }
    return 0;  // the bar
  }
  void Steer() override {
    if (piece().pivot.y == kTuckY && !tucked_) {
      tucked_ = true;
      Serve({kExtended, kKeys.right});
    }
  }

 private:
  static constexpr int kTuckY = 413;  // half-way between rows 3 and 2
  int started_ = 0;
  bool tucked_ = false;
};

TEST_F(FivefallLongGame, PiecesTuckedUnderASettledCellLeaveItsLineWhole) {
  constexpr int kColumn = 8;
  constexpr int kRow = 3;
  constexpr uint8_t kColor = 5;
  TuckUnderAnOverhang& watcher = Install<TuckUnderAnOverhang>();
  const int x = CellCentreX(*board_.well, kColumn);
  const int y = CellCentreY(*board_.well, kRow);
  falling::StoreCell(board_, x, y, kColor);
  platform::SetFillStyle(platform::kSolidFill, kColor);
  platform::Bar(x - kHalf, y - kHalf, x + kHalf, y + kHalf);

  Play();
  ExpectNoMismatch(watcher);
  EXPECT_EQ(watcher.wellChecks(), 3);
  EXPECT_EQ(watcher.touchUpChecks(), 1) << "only the first bar stepped on under the cell";
  for (int c = 4; c <= 8; ++c) {
    EXPECT_EQ(board_.cells[c][1], 1) << "column " << c;
    EXPECT_EQ(board_.cells[c][2], 1) << "column " << c;
  }
  EXPECT_EQ(board_.cells[kColumn][kRow], kColor);
}

}  // namespace
