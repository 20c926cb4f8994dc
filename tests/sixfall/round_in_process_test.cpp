// The round played in-process on a headless screen: what it gives back to the heap, what it
// counts, and which keys end it.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>

#include "falling/round.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "sixfall/catalogue.h"
#include "sixfall/round_rules.h"

namespace {

TEST(RoundHeap, EverySettledPieceReleasesToTheCallersMark) {
  platform::ResetPlatformState();
  // Piece 1 dropped, piece 2 given up where it enters: the round ends without waiting for a
  // key, and both pieces went through many copies.
  const auto script = platform::ParseScript("random 0 0\nkey Space g\n");
  ASSERT_TRUE(script.error.empty()) << script.error;
  platform::HeadlessOptions options;
  options.script = script.items;
  options.writeFinalSnapshot = false;
  platform::InstallBackend(std::make_unique<platform::HeadlessBackend>(options));
  int driver = platform::kDetect;
  int mode = 0;
  platform::InitGraph(driver, mode, "");

  sixfall::Catalogue catalogue;
  sixfall::BuildCatalogue(catalogue);
  const platform::HeapMark mark = platform::Mark();
  falling::FallingPieces<sixfall::Shape> pieces;
  falling::Board board{sixfall::kSixfallRules.well};
  falling::ClearBoard(board);
  const auto result =
      falling::PlayRound(sixfall::kSixfallRules, sixfall::kSixfallKeys,
                         std::span<const sixfall::Shape>(catalogue), pieces, board, mark, 1, 714);
  EXPECT_EQ(result.score, 141 + 40 + 40);
  EXPECT_EQ(platform::HeapUsed(), mark.used);
  EXPECT_EQ(pieces.pieceNumber, 1);
  platform::ResetPlatformState();
}

// A player may give the give-up action a letter that no other action has, "p" among them. A
// piece that lands by itself was never given up: the 2 x 3 blocks (piece 4) stack up columns 7
// and 8 until the tenth settles with its pivot at y 43, above the line.
TEST(RoundKeys, APieceLandingByItselfIsNoGiveUpWhateverTheGiveUpKey) {
  platform::ResetPlatformState();
  const auto script = platform::ParseScript("random 3 3 3 3 3 3 3 3 3 3 3 3\n");
  ASSERT_TRUE(script.error.empty()) << script.error;
  platform::HeadlessOptions options;
  options.script = script.items;
  options.writeFinalSnapshot = false;
  platform::InstallBackend(std::make_unique<platform::HeadlessBackend>(options));
  int driver = platform::kDetect;
  int mode = 0;
  platform::InitGraph(driver, mode, "");

  sixfall::Catalogue catalogue;
  sixfall::BuildCatalogue(catalogue);
  const platform::HeapMark mark = platform::Mark();
  falling::FallingPieces<sixfall::Shape> pieces;
  falling::Board board{sixfall::kSixfallRules.well};
  falling::ClearBoard(board);
  falling::ActionKeys keys = sixfall::kSixfallKeys;
  keys.giveUp = 'p';
  std::array<int16_t, sixfall::kPieceCount + 1> dealt{};
  dealt.fill(99);
  const auto result =
      falling::PlayRound(sixfall::kSixfallRules, keys, std::span<const sixfall::Shape>(catalogue),
                         pieces, board, mark, 0, 714, std::span<int16_t>(dealt));
  EXPECT_EQ(dealt[4], 10);
  EXPECT_EQ(dealt[1], 0) << "every counter starts from 0";
  EXPECT_EQ(result.score, 10 * 40);
  platform::ResetPlatformState();
}

}  // namespace
