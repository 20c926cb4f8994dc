// High scores after whole Sixfall games: equal scores, long names, today's table in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "falling/high_scores.h"
#include "tests/support/replay_scenario.h"

namespace {

using scenario::CalibratedScenario;
using scenario::kIntoGame;
using scenario::SixfallScenario;

// One game of 221 points: piece 1 dropped at once (141 + 40), piece 2 given up (40). After it,
// the key that ends the last screen and the name typed for the table.
std::string GameOf221(const std::string& name) {
  // Both forced pieces are piece 1. The name is typed after key x, so a caller can append another
  // whole game or kQuit straight after Enter.
  return std::string("random 0 0\n") + kIntoGame + "key Space g\nkey x\ntype " + name +
         "\nkey Enter\n";
}

// The e brings up the screen with both tables and x leaves it. Two tests below spell these keys
// out to take a snapshot in between.
constexpr char kQuit[] = "key e\nkey x\n";

using ScoreScenario = CalibratedScenario;

TEST_F(ScoreScenario, EqualScoreRanksBelowTheOlderEntry) {
  // Both games run in one replay, so ZWEIT is ranked against the row that ERST has just taken.
  const auto run = Replay(GameOf221("ERST") + GameOf221("ZWEIT") + kQuit);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto table = AllTimeTable();
  EXPECT_EQ(falling::EntryName(table.rows[0]), "ERST");
  EXPECT_EQ(falling::EntryName(table.rows[1]), "ZWEIT");
  EXPECT_EQ(table.rows[0].points, 221);
  EXPECT_EQ(table.rows[1].points, 221);
  // The row below still holds the filler name, so the two games took exactly the first two places.
  EXPECT_EQ(falling::EntryName(table.rows[2]), " NOBODY ");
}

TEST_F(ScoreScenario, TwentyFiveCharacterNameIsStoredAsItsFirstTwenty) {
  const auto run = Replay(GameOf221("ABCDEFGHIJKLMNOPQRSTUVWXY") + kQuit);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto bytes = ReadGameFile("sixsc");
  // An ASSERT, because the lines below index into the bytes and a missing file reads as an empty
  // vector.
  ASSERT_EQ(bytes.size(), 270u);
  // A name is stored as a length byte followed by its characters. Of the 25 letters typed, A to Y,
  // the twentieth is T, at byte 20.
  EXPECT_EQ(bytes[0], 20);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 21), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(ScoreScenario, NameWithUmlautsIsStoredInCodePage437) {
  const auto run = Replay(GameOf221("Jörg Müß") + kQuit);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto bytes = ReadGameFile("sixsc");
  ASSERT_EQ(bytes.size(), 270u);
  // The length counts code page 437 bytes, one for each character: 8, although the same name takes
  // 11 bytes in UTF-8.
  const std::vector<uint8_t> name = {8, 'J', 0x94, 'r', 'g', ' ', 'M', 0x81, 0xE1};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9), name);
}

TEST_F(ScoreScenario, ScoreForTodaysTableOnlyLeavesTheFileAlone) {
  falling::ScoreTable strong;
  // With 100000 points in every row, a game of 221 cannot enter the all-time table.
  for (auto& row : strong.rows) row = falling::MakeEntry("PROFI", 100000, 50);
  const auto record = falling::EncodeTable(strong);
  const std::vector<uint8_t> before(record.begin(), record.end());
  WriteGameFile("sixsc", before);

  const auto run = Replay(GameOf221("HEUTE") + "key e\nwait 10\nsnap tables\nkey x\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(ReadGameFile("sixsc"), before);
  // Today's table (rows 3 to 12 of the screen) has the new name on top.
  const std::string tables = TextSnapshot("tables");
  const auto today = tables.find("HEUTE");
  ASSERT_NE(today, std::string::npos);
  // Today's table stands above this heading, so a name found before it belongs to today's table.
  EXPECT_LT(today, tables.find("Ewige TOP-TEN:"));
}

TEST_F(ScoreScenario, NewAllTimeEntryGoesIntoTodaysTableWithoutSecondPrompt) {
  // The name is typed once for both tables. A second prompt would take the keys meant for the
  // tables screen.
  const auto run = Replay(GameOf221("BEIDE") + "key e\nwait 10\nsnap tables\nkey x\n");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(falling::EntryName(AllTimeTable().rows[0]), "BEIDE");
  const std::string tables = TextSnapshot("tables");
  const auto first = tables.find("BEIDE");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, tables.find("Ewige TOP-TEN:"));
  // Searching on from just past the first hit finds the second copy, the one in the other table.
  EXPECT_NE(tables.find("BEIDE", first + 1), std::string::npos);
}

}  // namespace
