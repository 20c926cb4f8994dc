// The round played in-process on a headless screen: what it gives back to the heap, what it
// counts, and which keys end it.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string_view>

#include "falling/round.h"
#include "platform/graph.h"
#include "platform/heap.h"
#include "sixfall/catalogue.h"
#include "sixfall/round_rules.h"
#include "tests/support/headless_script.h"

namespace {

// A Sixfall round on a fresh screen with the catalogue built, the board empty and the heap mark
// taken above the catalogue, as the program's menu leaves them.
class SixfallRound : public ::testing::Test {
 protected:
  void Start(std::string_view script) {
    test_support::StartHeadless(script);
    int driver = platform::kDetect;
    int mode = 0;
    platform::InitGraph(driver, mode, "");
    sixfall::BuildCatalogue(catalogue_);
    mark_ = platform::Mark();
    falling::ClearBoard(board_);
  }
  void TearDown() override { platform::ResetPlatformState(); }

  falling::RoundResult Play(const falling::ActionKeys& keys, std::span<int16_t> pieceCount = {}) {
    return falling::PlayRound(sixfall::kSixfallRules, keys,
                              std::span<const sixfall::Shape>(catalogue_), pieces_, board_, mark_,
                              1, 714, pieceCount);
  }

  sixfall::Catalogue catalogue_;
  platform::HeapMark mark_;
  falling::FallingPieces<sixfall::Shape> pieces_;
  falling::Board board_{sixfall::kSixfallRules.well};
};

TEST_F(SixfallRound, EverySettledPieceReleasesToTheCallersMark) {
  // Piece 1 dropped, piece 2 given up where it enters: the round ends without waiting for a
  // key, and both pieces went through many copies.
  Start("random 0 0\nkey Space g\n");
  const auto result = Play(sixfall::kSixfallKeys);
  EXPECT_EQ(result.score, 141 + 40 + 40);
  EXPECT_EQ(platform::HeapUsed(), mark_.used);
  EXPECT_EQ(pieces_.pieceNumber, 1);
}

// A player may give the give-up action a letter that no other action has, "p" among them. A
// piece that lands by itself was never given up: the 2 x 3 blocks (piece 4) stack up columns 7
// and 8 until the tenth settles with its pivot at y 43, above the line.
TEST_F(SixfallRound, APieceLandingByItselfIsNoGiveUpWhateverTheGiveUpKey) {
  Start("random 3 3 3 3 3 3 3 3 3 3 3 3\n");
  falling::ActionKeys keys = sixfall::kSixfallKeys;
  keys.giveUp = 'p';
  std::array<int16_t, sixfall::kPieceCount + 1> dealt{};
  dealt.fill(99);
  const auto result = Play(keys, dealt);
  EXPECT_EQ(dealt[4], 10);
  EXPECT_EQ(dealt[1], 0) << "every counter starts from 0";
  EXPECT_EQ(result.score, 10 * 40);
}

}  // namespace
