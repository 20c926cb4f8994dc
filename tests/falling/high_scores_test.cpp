/*
 * Checks the high score table at three levels: the bytes of its stored record, the place a new
 * entry takes, and the text screens that show it and ask for a name. Tables are built in memory
 * with `MakeEntry`, then go through `EncodeTable` and `DecodeTable`, through `InsertEntry`, or
 * through the screen functions on the headless platform. The screen tests load a key script first
 * and, where they look at a moment in the middle, turn frame capture on before the call that
 * waits. They then compare the first captured frame with what the call leaves behind.
 */
#include "falling/high_scores.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/video.h"
#include "tests/support/headless_script.h"

namespace falling {
namespace {

using test_support::AttributeAt;
using test_support::StartHeadless;
using test_support::TextAt;

// Length byte 8 and the eight characters " NOBODY " with both spaces. The array has
// `kScoreEntryBytes` elements, so the language fills the rest with zeros: unused name bytes,
// points 0 and rows 0.
constexpr uint8_t kNobodyRow[kScoreEntryBytes] = {0x08, 0x20, 0x4E, 0x4F, 0x42,
                                                  0x4F, 0x44, 0x59, 0x20};  // 18 zero bytes follow

std::vector<uint8_t> DefaultFileBytes() {
  std::vector<uint8_t> bytes;
  // A row takes 27 bytes: 1 for the length, 20 for the name, 4 for the points and 2 for the rows.
  // Row n therefore starts at (n - 1) * 27, which gives the offsets 27 and 243 used below.
  for (int k = 0; k < kScoreTableRows; ++k) bytes.insert(bytes.end(), kNobodyRow, kNobodyRow + 27);
  return bytes;
}

// A table whose rows hold the given points, named "P1".."P10" after their row.
ScoreTable TableWithPoints(const std::array<int32_t, kScoreTableRows>& points) {
  ScoreTable table;
  for (int k = 0; k < kScoreTableRows; ++k) {
    // Name and rows value both differ from row to row, so rows with equal points can still be told
    // apart after an insertion.
    table.rows[k] = MakeEntry("P" + std::to_string(k + 1), points[k], static_cast<int16_t>(k));
  }
  return table;
}

// An 80-column screen row with each text starting at its column (from 1).
std::string Placed(const std::vector<std::pair<int, std::string>>& items) {
  std::string row(platform::kTextColumns, ' ');
  // Each text replaces as many blanks as it is long, so the row keeps its 80 columns as long as
  // the text ends inside it.
  for (const auto& [column, text] : items) row.replace(column - 1, text.size(), text);
  return row;
}

std::vector<std::string> Names(const ScoreTable& table) {
  std::vector<std::string> names;
  for (const ScoreEntry& entry : table.rows) names.push_back(EntryName(entry));
  return names;
}

TEST(ScoreRecord, DefaultTableIsTenNobodyRowsWithZeroBytesAfterTheName) {
  const auto record = EncodeTable(DefaultTable());
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.end()), DefaultFileBytes());
}

TEST(ScoreRecord, FieldsAreLittleEndianTwosComplementAtTheirOffsets) {
  ScoreTable table = DefaultTable();
  table.rows[1] = MakeEntry("Ab", -2, -3);
  table.rows[9] = MakeEntry("Zed", 0x01020304, 0x0506);
  const auto record = EncodeTable(table);
  const uint8_t* row2 = record.data() + 27;
  EXPECT_EQ(row2[0], 2);
  EXPECT_EQ(row2[1], 'A');
  EXPECT_EQ(row2[2], 'b');
  // Points -2 is FE FF FF FF and rows -3 is FD FF, low byte first, at offsets 21 and 25 of the
  // row.
  EXPECT_EQ(std::vector<uint8_t>(row2 + 21, row2 + 27),
            (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF}));
  const uint8_t* row10 = record.data() + 243;
  EXPECT_EQ(std::vector<uint8_t>(row10 + 21, row10 + 27),
            (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0x06, 0x05}));
  EXPECT_EQ(DecodeTable(record.data()), table);
}

TEST(ScoreRecord, BytesAfterTheNameAreWrittenAsZero) {
  ScoreTable table = DefaultTable();
  // The length is cut directly in the entry, since `MakeEntry` would build a fresh name without
  // leftovers.
  table.rows[0].nameLength = 2;  // " N" stays, "OBODY " is left behind in the buffer
  const auto record = EncodeTable(table);
  EXPECT_EQ(record[0], 2);
  for (int i = 3; i <= 20; ++i) EXPECT_EQ(record[i], 0) << "byte " << i;
}

TEST(ScoreRecord, DamagedNameLengthIsReadAsTwenty) {
  auto record = EncodeTable(DefaultTable());
  record[27] = 200;
  // Fills the name, points and rows of row 2 with letters: byte 1 is 'b', byte 20 is 'u', byte 21
  // is 'v'. A name read too far would show letters from the points field.
  for (int i = 1; i <= 26; ++i) record[27 + i] = static_cast<uint8_t>('a' + i % 26);
  const ScoreTable table = DecodeTable(record.data());
  EXPECT_EQ(table.rows[1].nameLength, 20);
  EXPECT_EQ(EntryName(table.rows[1]), "bcdefghijklmnopqrstu");
  // The corrected length stays in the decoded entry, so writing the table again stores 20 and not
  // 200.
  EXPECT_EQ(EncodeTable(table)[27], 20);
}

TEST(ScoreEntry, NameKeepsItsFirstTwentyCharacters) {
  EXPECT_EQ(EntryName(MakeEntry("abcdefghijklmnopqrstuvwxy", 1, 1)), "abcdefghijklmnopqrst");
  EXPECT_EQ(EntryName(MakeEntry("", 1, 1)), "");
}

// One new score against `kLadder`; `what` also becomes the test's name.
struct PlaceCase {
  const char* what;
  int32_t points;
  int place;  // row 1..10 the entry lands on, 0: nowhere
};

class PlaceRule : public testing::TestWithParam<PlaceCase> {};

// Rows: 900 800 800 500 400 300 200 100 100 0.
const std::array<int32_t, kScoreTableRows> kLadder = {900, 800, 800, 500, 400,
                                                      300, 200, 100, 100, 0};

TEST_P(PlaceRule, NewScoreGoesBelowEveryRowItDoesNotBeatStrictly) {
  const PlaceCase& c = GetParam();
  const ScoreTable before = TableWithPoints(kLadder);
  ScoreTable table = before;
  // `Qualifies` and `InsertEntry` must agree: a score that does not qualify leaves the table as it
  // was, even when it is passed to `InsertEntry`.
  EXPECT_EQ(Qualifies(c.points, table), c.place != 0);
  InsertEntry(table, MakeEntry("new", c.points, 7));
  if (c.place == 0) {
    EXPECT_EQ(table, before);
    return;
  }
  for (int row = 1; row <= kScoreTableRows; ++row) {
    // Rows above the place stay, rows below it hold what stood one row higher, and the old row 10
    // drops out. With 800 points the place is 4, so the old row 4 (500) is expected on row 5. The
    // conditional yields a temporary, which the const reference keeps alive for the comparison.
    const ScoreEntry& expected = row < c.place    ? before.rows[row - 1]
                                 : row == c.place ? MakeEntry("new", c.points, 7)
                                                  : before.rows[row - 2];
    EXPECT_EQ(table.rows[row - 1], expected) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceRule,
                         testing::Values(PlaceCase{"zero against a zero last row", 0, 0},
                                         PlaceCase{"negative", -5, 0},
                                         PlaceCase{"beats only the last row", 1, 10},
                                         PlaceCase{"equal to rows 8 and 9", 100, 10},
                                         PlaceCase{"equal to rows 2 and 3", 800, 4},
                                         PlaceCase{"equal to the top row", 900, 2},
                                         PlaceCase{"new top", 901, 1},
                                         PlaceCase{"largest", INT32_MAX, 1}),
                         [](const testing::TestParamInfo<PlaceCase>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "new top" becomes "new_top". The cast is needed because `isalnum`
                             // is undefined for negative `char` values.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(PlaceRule, RowsFieldPlaysNoPart) {
  ScoreTable table = TableWithPoints({50, 40, 30, 20, 10, 5, 4, 3, 2, 1});
  table.rows[2].rows = 30000;
  // The new entry ties with row 3 on 30 points and goes below it to row 4, whatever the two rows
  // values are.
  InsertEntry(table, MakeEntry("x", 30, 0));
  EXPECT_EQ(EntryName(table.rows[3]), "x");
}

// Text screen tests run on the headless platform.
class TablesScreen : public testing::Test {
 protected:
  // The screen as it stood at the first wait. The functions under test go on after the key, so
  // `platform::Video()` afterwards shows a later state.
  static const platform::VideoState& FrameAtFirstKeyWait(platform::HeadlessBackend& backend) {
    EXPECT_FALSE(backend.CapturedFrames().empty());
    return backend.CapturedFrames().front();
  }
};

TEST_F(TablesScreen, BothTablesStandOnRowsOneToTwentyFourInTheirColours) {
  auto& backend = StartHeadless("wait 100\nkey x\n");
  backend.CaptureFramesAtWaits(true);
  HighScores scores;
  // In CP437 the "ü" is one byte, as a screen cell needs; in UTF-8 it would take two and shift the
  // rest of the row.
  scores.allTime.rows[0] = MakeEntry(platform::Cp437("Jürgen"), 123456, 321);
  scores.allTime.rows[9] = MakeEntry("Last", -7, -1);
  int driver = platform::kDetect, mode = 0;
  // Begins in graphics mode, so that the tables must switch to text for their frame and back to
  // graphics before returning.
  platform::InitGraph(driver, mode, "");
  ShowBothTables(scores);
  EXPECT_EQ(platform::Video().mode, platform::ScreenMode::kGraphics);

  const platform::VideoState& screen = FrameAtFirstKeyWait(backend);
  ASSERT_EQ(screen.mode, platform::ScreenMode::kText);
  const std::string heading = " Platz Name                  Punkte       Reihen ";
  // A table takes twelve rows: title, heading and ten entries. The second one therefore starts on
  // row 13 and ends on row 24.
  for (int top : {1, 13}) {
    const std::string title = top == 1 ? "Heutige TOP-TEN: " : "Ewige TOP-TEN: ";
    EXPECT_EQ(TextAt(screen, top, 1, 1 + static_cast<int>(title.size())), " " + title);
    for (int column = 2; column <= 1 + static_cast<int>(title.size()); ++column) {
      // 0x84 is the blink bit 0x80 with foreground colour 4.
      EXPECT_EQ(AttributeAt(screen, top, column), 0x84) << "title column " << column;
    }
    EXPECT_EQ(TextAt(screen, top + 1, 1, 49), heading);
    EXPECT_EQ(AttributeAt(screen, top + 1, 2), 0x84);
    for (int i = 1; i <= 10; ++i) {
      const int row = top + 1 + i;
      const std::string number = std::to_string(i) + ". ";
      EXPECT_EQ(TextAt(screen, row, 4, 3 + static_cast<int>(number.size())), number);
      // The colour of an entry is its place, 1 to 10.
      EXPECT_EQ(AttributeAt(screen, row, 4), i) << "row " << row;
    }
  }
  // The two blanks after "1." are the one that follows the number and the one that begins the name
  // " NOBODY ".
  EXPECT_EQ(TextAt(screen, 3, 1, 80), Placed({{4, "1.  NOBODY "}, {31, "0"}, {44, "0"}}));
  EXPECT_EQ(TextAt(screen, 12, 1, 80), Placed({{4, "10.  NOBODY "}, {31, "0"}, {44, "0"}}));
  EXPECT_EQ(TextAt(screen, 15, 1, 80),
            Placed({{4, "1. " + platform::Cp437("Jürgen")}, {31, "123456"}, {44, "321"}}));
  EXPECT_EQ(TextAt(screen, 24, 1, 80), Placed({{4, "10. Last"}, {31, "-7"}, {44, "-1"}}));
  EXPECT_EQ(AttributeAt(screen, 24, 31), 10);
  EXPECT_EQ(TextAt(screen, 25, 1, 80), std::string(80, ' '));
  // The cursor rests on the blank last row. One more line end would scroll the screen and lose the
  // first title.
  EXPECT_EQ(screen.cursorRow, 25);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST_F(TablesScreen, ShowTableStartsOnTheCursorRowAndEndsTwelveRowsLower) {
  StartHeadless("");
  // The cursor's row counts but its column does not: from column 30 the title still starts at the
  // left edge. Title on 5, heading on 6, entries on 7 to 16, cursor on 17.
  platform::GotoXY(30, 5);
  ShowTable("T", DefaultTable());
  EXPECT_EQ(TextAt(platform::Video(), 5, 1, 2), " T");
  EXPECT_EQ(TextAt(platform::Video(), 16, 4, 6), "10.");
  EXPECT_EQ(platform::WhereY(), 17);
  EXPECT_EQ(platform::WhereX(), 1);
}

TEST_F(TablesScreen, NameEntryOnPlaceTenShowsNumberAndBlinkingDash) {
  auto& backend = StartHeadless("wait 100\ntype Neu\nkey Enter\n");
  backend.CaptureFramesAtWaits(true);
  ScoreTable table = TableWithPoints({90, 80, 70, 60, 50, 40, 30, 20, 10, 0});
  std::string name;
  // The rows (12) come before the points (5). Five points beat just the 0 of row 10, which stands
  // on screen row 10 + 2 = 12.
  EnterName(name, table, 12, 5, "Titel");

  const platform::VideoState& screen = FrameAtFirstKeyWait(backend);
  EXPECT_EQ(TextAt(screen, 1, 2, 6), "Titel");
  EXPECT_EQ(TextAt(screen, 11, 4, 8), "9. P9");
  // The dash is in column 6 for a two-digit place ("10-") as for a one-digit one ("5.-"), so
  // typing starts in column 7 either way.
  EXPECT_EQ(TextAt(screen, 12, 1, 80), Placed({{4, "10-"}, {31, "5"}, {44, "12"}}));
  EXPECT_EQ(AttributeAt(screen, 12, 4), 10);
  EXPECT_EQ(AttributeAt(screen, 12, 6), 10 | 0x80);
  EXPECT_EQ(AttributeAt(screen, 12, 31), 10);
  EXPECT_EQ(screen.cursorRow, 12);
  EXPECT_EQ(screen.cursorColumn, 7);

  EXPECT_EQ(name, "Neu");
  EXPECT_EQ(table.rows[9], MakeEntry("Neu", 5, 12));
  EXPECT_EQ(EntryName(table.rows[8]), "P9");
  const platform::VideoState& after = platform::Video();
  EXPECT_EQ(TextAt(after, 12, 4, 9), "10-Neu");
  // Column 8 is the "e" of "Neu": typed letters take the blinking attribute of the dash.
  EXPECT_EQ(AttributeAt(after, 12, 8), 10 | 0x80);
}

TEST_F(TablesScreen, NameEntryShowsTheShiftedRowsAndClearsTheOldContentOfItsRow) {
  auto& backend = StartHeadless("wait 100\nkey Enter\n");
  backend.CaptureFramesAtWaits(true);
  ScoreTable table = TableWithPoints({90, 80, 70, 60, 50, 40, 30, 20, 10, 0});
  std::string name = "old";
  // 70000 - 65536 = 4464. The 55 points go between 60 and 50, to place 5 on screen row 7.
  EnterName(name, table, 70000, 55, "T");  // rows keep their low 16 bits: 4464

  const platform::VideoState& screen = FrameAtFirstKeyWait(backend);
  // Comparing all 80 columns shows that nothing of P5, which stood here before, is left.
  EXPECT_EQ(TextAt(screen, 7, 1, 80), Placed({{4, "5.-"}, {31, "55"}, {44, "4464"}}));
  EXPECT_EQ(TextAt(screen, 8, 4, 8), "6. P5");  // row 5 moved down
  // The old content of `name` is no default: Enter alone gives an empty name, and the entry is
  // stored with it.
  EXPECT_EQ(name, "");
  EXPECT_EQ(table.rows[4], MakeEntry("", 55, 4464));
  EXPECT_EQ(Names(table),
            (std::vector<std::string>{"P1", "P2", "P3", "P4", "", "P5", "P6", "P7", "P8", "P9"}));
}

}  // namespace
}  // namespace falling
