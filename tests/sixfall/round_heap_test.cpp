// The round gives back every outline it copied once a piece has settled, so a long game does
// not grow the heap. Played in-process on a headless screen.
#include <gtest/gtest.h>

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
  falling::Board board;
  falling::ClearBoard(board);
  const auto result =
      falling::PlayRound(sixfall::kSixfallRules, std::span<const sixfall::Shape>(catalogue), pieces,
                         board, mark, 1, 714);
  EXPECT_EQ(result.score, 141 + 40 + 40);
  EXPECT_EQ(platform::HeapUsed(), mark.used);
  EXPECT_EQ(pieces.pieceNumber, 1);
  platform::ResetPlatformState();
}

}  // namespace
