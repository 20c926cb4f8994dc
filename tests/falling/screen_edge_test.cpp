// Random key streams through the rounds of both falling games, watched from inside the backend:
// wherever the keys take a piece, and wherever it settles, every cell's square stays on the
// screen at its left, right and bottom edge. Fivefall's pieces slide over the wall tops when
// many keys wait at a piece's start, so there they reach the screen's edges often.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "falling/round.h"
#include "fivefall/catalogue.h"
#include "fivefall/keys.h"
#include "fivefall/round_rules.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "sixfall/catalogue.h"
#include "sixfall/round_rules.h"

namespace {

struct Sixfall {
  using Shape = sixfall::Shape;
  using Catalogue = sixfall::Catalogue;
  static const falling::RoundRules& Rules() { return sixfall::kSixfallRules; }
  static constexpr falling::ActionKeys kKeys = sixfall::kSixfallKeys;
  static void Build(Catalogue& catalogue) { sixfall::BuildCatalogue(catalogue); }
  static constexpr bool kPiecesLeaveTheWell = false;  // its walls reach above every start
};

struct Fivefall {
  using Shape = fivefall::Shape;
  using Catalogue = fivefall::Catalogue;
  static const falling::RoundRules& Rules() { return fivefall::kFivefallRules; }
  static constexpr falling::ActionKeys kKeys = fivefall::kDefaultKeys;
  static void Build(Catalogue& catalogue) { fivefall::BuildCatalogue(catalogue); }
  static constexpr bool kPiecesLeaveTheWell = true;
};

// Deals pieces and serves bursts of waiting keys (mostly runs of one direction, so that pieces
// reach the sides), and checks the current piece at every call of the round.
template <typename Shape>
class EdgeWatch : public platform::HeadlessBackend {
 public:
  EdgeWatch(const falling::FallingPieces<Shape>& pieces, const falling::ActionKeys& keys,
            uint32_t seed, int pieceTarget)
      : HeadlessBackend(platform::HeadlessOptions{}),
        pieces_(pieces),
        keys_(keys),
        random_(seed),
        pieceTarget_(pieceTarget) {}

  // A clock of its own: the headless clock's idle rule would end a program that reads no script.
  Clock::time_point Time() override { return clock_; }
  void DelayRequested(uint16_t /*milliseconds*/) override { Check(); }

  std::optional<uint32_t> ForcedRandom(uint32_t n) override {
    Check();  // the piece that settled last
    waiting_.clear();
    next_ = 0;
    platform::DropWaitingKeys();
    keyInQueue_ = false;
    if (++dealt_ > pieceTarget_) {
      waiting_.push_back(keys_.giveUp);
    } else {
      Burst();
    }
    return static_cast<uint32_t>(random_() % n);
  }

  // The waiting keys go to the loop's queue one at a time, as the round takes them.
  void WaitForEvent(Clock::time_point until, platform::WaitingIn waiting) override {
    if (waiting == platform::WaitingIn::kDelay) {
      clock_ = std::max(clock_, until);
      return;
    }
    if (waiting == platform::WaitingIn::kPoll) {
      Check();
      if (!keyInQueue_ && next_ >= waiting_.size() && dealt_ <= pieceTarget_ &&
          random_() % 100 < 3) {
        Burst();
      }
    }
    if (keyInQueue_) return;
    uint8_t code = 0;
    if (next_ < waiting_.size()) {
      code = waiting_[next_++];
    } else if (waiting == platform::WaitingIn::kKey) {
      ADD_FAILURE() << "the round read a key that was not waiting";
      code = keys_.giveUp;
    } else {
      return;
    }
    keyInQueue_ = platform::PushKeyCodes(std::span(&code, 1));
  }
  void KeyTaken() override { keyInQueue_ = false; }

  void Check() {
    if (dealt_ == 0) return;  // no piece yet
    bool outsideTheWell = false;
    for (const shape::Point& cell : pieces_.currentPiece.cells) {
      constexpr int h = Shape::kCellHalfSize;
      if (cell.x - h < 0 || cell.x + h >= platform::kScreenWidth ||
          cell.y + h >= platform::kScreenHeight) {
        // Ends the test at once: off the screen a piece may fall for ever, and a drop asks for
        // no key that could end the round.
        std::fprintf(stderr, "piece %d has a cell at (%d, %d), off the screen\n", dealt_, cell.x,
                     cell.y);
        std::_Exit(1);
      }
      outsideTheWell = outsideTheWell || cell.x < 175 || cell.x > 400;
    }
    if (outsideTheWell) ++outsideCalls_;
  }

  int outsideCalls() const { return outsideCalls_; }
  int dealt() const { return dealt_; }

 private:
  bool keyInQueue_ = false;
  Clock::time_point clock_{};
  // A few keys, or a long run one way: long enough for a piece to clear a wall top, and often
  // for it to reach the screen's side.
  void Burst() {
    const uint8_t direction = random_() % 2 == 0 ? keys_.left : keys_.right;
    const bool far = random_() % 2 == 0;
    const int length = static_cast<int>(far ? 12 + random_() % 30 : random_() % 5);
    for (int k = 0; k < length; ++k) {
      const uint32_t roll = random_() % 10;
      if (roll < 7 || far) {
        waiting_.push_back(roll == 0 ? keys_.rotate : roll == 1 ? keys_.mirror : direction);
      } else {
        waiting_.push_back(direction == keys_.left ? keys_.right : keys_.left);
      }
    }
    if (random_() % 2 == 0) waiting_.push_back(keys_.drop);
  }

  const falling::FallingPieces<Shape>& pieces_;
  const falling::ActionKeys keys_;
  std::mt19937 random_;
  const int pieceTarget_;
  std::vector<uint8_t> waiting_;
  size_t next_ = 0;
  int dealt_ = 0;
  int outsideCalls_ = 0;
};

template <typename Game>
class ScreenEdge : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetPlatformState(); }
  void TearDown() override { platform::ResetPlatformState(); }
};

using FallingGames = ::testing::Types<Sixfall, Fivefall>;
TYPED_TEST_SUITE(ScreenEdge, FallingGames);

TYPED_TEST(ScreenEdge, NoKeysTakeAPieceOffTheScreen) {
  using Game = TypeParam;
  using Shape = typename Game::Shape;
  constexpr int kRounds = 200;
  constexpr int kPiecesPerRound = 60;
  int outsideCalls = 0;
  for (int round = 0; round < kRounds; ++round) {
    platform::ResetPlatformState();
    falling::FallingPieces<Shape> pieces;
    auto watch =
        std::make_unique<EdgeWatch<Shape>>(pieces, Game::kKeys, 1000u + round, kPiecesPerRound);
    EdgeWatch<Shape>& watching = *watch;
    platform::InstallBackend(std::move(watch));
    int driver = platform::kDetect;
    int mode = 0;
    platform::InitGraph(driver, mode, "d:\\assemble");
    typename Game::Catalogue catalogue;
    Game::Build(catalogue);
    const platform::HeapMark mark = platform::Mark();
    falling::Board board{Game::Rules().well};
    falling::ClearBoard(board);
    falling::PlayRound(Game::Rules(), Game::kKeys, std::span<const Shape>(catalogue), pieces, board,
                       mark, 0, 714);
    watching.Check();  // where the last piece settled
    outsideCalls += watching.outsideCalls();
  }
  // The keys took pieces out of the well, where only the screen's edges hold them.
  if (Game::kPiecesLeaveTheWell) {
    EXPECT_GT(outsideCalls, 1000);
  }
}

// Where the screen's edges begin to hold a cell: at the sides its square must lie on the
// screen, at the bottom also the fall step below it; above the top nothing holds it.
TEST(CellsFreeOnScreen, TheEdgesBesideAndBelowTheScreenAreTaken) {
  platform::ResetPlatformState();
  platform::InstallBackend(
      std::make_unique<platform::HeadlessBackend>(platform::HeadlessOptions{}));
  int driver = platform::kDetect;
  int mode = 0;
  platform::InitGraph(driver, mode, "d:\\assemble");
  const struct {
    int x, y;
    bool free;
  } cases[] = {
      {6, 200, true},   {5, 200, false},   {633, 200, true}, {634, 200, false},
      {300, 466, true}, {300, 467, false}, {300, -40, true}, {-100, -40, false},
  };
  for (const auto& c : cases) {
    fivefall::Shape piece;
    for (shape::Point& cell : piece.cells)
      cell = {static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)};
    EXPECT_EQ(falling::CellsFreeOnScreen(piece), c.free)
        << "a cell at (" << c.x << ", " << c.y << ")";
  }
  platform::ResetPlatformState();
}

}  // namespace
