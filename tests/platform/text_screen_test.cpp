/*
 * Drives the text screen as a program would, through cursor, colour and write calls, and then
 * reads the cells in Video() back to see what landed where. The line input tests go one step
 * further: a script of keys is parsed, the platform is started with it, and ReadLn consumes it
 * while its echo lands in the same cells. Those tests call Start first and only then place the
 * cursor or open the graphics screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crt.h"
#include "platform/files.h"
#include "platform/video.h"
#include "tests/support/fresh_platform.h"

namespace platform {
namespace {

// Columns and rows count from 1 as in GotoXY, the cells from 0: with 80 columns, column 1 of row 2
// is cell 80. The range is not checked, so callers stay within the screen.
const TextCell& Cell(int column, int row) {
  return Video().text[static_cast<size_t>(row - 1) * kTextColumns + (column - 1)];
}

// Trailing blanks are cut, so an expectation cannot tell written spaces from untouched cells at
// the end of a row. In a blank row the search gives npos, and npos + 1 wraps to 0, which leaves
// the empty string.
std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= kTextColumns; ++column)
    text += static_cast<char>(Cell(column, row).character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

using TextScreen = FreshPlatform;

TEST_F(TextScreen, WriteGoesToTheCursorInTheTextColour) {
  GotoXY(10, 3);
  TextColor(14);
  Write("abc");
  EXPECT_EQ(RowText(3), std::string(9, ' ') + "abc");
  EXPECT_EQ(Cell(10, 3).attribute, 0x0E);
  EXPECT_EQ(Cell(13, 3).attribute, 0x07) << "untouched cells keep theirs";
  EXPECT_EQ(WhereX(), 13);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(TextScreen, WritesNumbersInDecimal) {
  Write(-42);
  Write(1234567890123LL);
  EXPECT_EQ(RowText(1), "-421234567890123");
}

TEST_F(TextScreen, WrapsAtColumnEighty) {
  GotoXY(79, 1);
  Write("xyz");
  EXPECT_EQ(Cell(79, 1).character, 'x');
  EXPECT_EQ(Cell(80, 1).character, 'y');
  EXPECT_EQ(Cell(1, 2).character, 'z');
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(TextScreen, WritingPastTheLastRowScrollsUp) {
  Write("top line");
  GotoXY(1, 2);
  Write("second");
  GotoXY(1, 25);
  Write("bottom");
  WriteLn();
  EXPECT_EQ(RowText(1), "second");
  EXPECT_EQ(RowText(24), "bottom");
  EXPECT_EQ(RowText(25), "");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  GotoXY(1, 25);
  // 80 of the 81 characters fill row 25 and the last needs a new row, so the screen scrolls once
  // more and "bottom" goes from row 24 to 23.
  Write(std::string(81, 'w'));
  EXPECT_EQ(RowText(24), std::string(80, 'w'));
  EXPECT_EQ(RowText(25), "w");
  EXPECT_EQ(RowText(23), "bottom");
}

TEST_F(TextScreen, WriteLnEndsTheLine) {
  GotoXY(5, 7);
  WriteLn("eins");
  WriteLn("zwei");
  EXPECT_EQ(RowText(7), "    eins");
  EXPECT_EQ(RowText(8), "zwei");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 9);
}

TEST_F(TextScreen, ClrEolClearsFromTheCursorToTheEndOfItsLine) {
  GotoXY(1, 2);
  Write(std::string(80, '#'));
  GotoXY(5, 2);
  ClrEol();
  EXPECT_EQ(RowText(2), "####");
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(RowText(3), "") << "the next line is not touched";
}

TEST_F(TextScreen, ClrScrClearsAndPutsTheCursorHome) {
  GotoXY(30, 20);
  Write("x");
  ClrScr();
  EXPECT_EQ(RowText(20), "");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(TextScreen, GotoXYOutsideTheScreenIsIgnored) {
  GotoXY(7, 8);
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}}) {
    GotoXY(column, row);
    EXPECT_EQ(WhereX(), 7) << column << "," << row;
    EXPECT_EQ(WhereY(), 8) << column << "," << row;
  }
  GotoXY(80, 25);
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(WhereY(), 25);
}

// The low four bits give the colour and any value from 16 up sets the blink bit 0x80: 132 is 8 *
// 16 + 4, hence 0x84, and 16 itself becomes blinking black, 0x80.
TEST_F(TextScreen, TextColourTakesLowFourBitsAndSixteenOrMoreBlinks) {
  const std::pair<int, uint8_t> cases[] = {{0, 0x00},  {4, 0x04},  {7, 0x07},   {15, 0x0F},
                                           {16, 0x80}, {31, 0x8F}, {132, 0x84}, {142, 0x8E}};
  for (const auto& [color, attribute] : cases) {
    ClrScr();
    TextColor(color);
    Write("x");
    EXPECT_EQ(Cell(1, 1).attribute, attribute) << "TextColor(" << color << ")";
  }
}

TEST_F(TextScreen, ResetPlatformStateGivesAProgramItsStart) {
  OpenGraphics();
  TextColor(132);
  GotoXY(9, 9);
  Write("x");
  CloseGraph();
  RecordFile file;
  Assign(file, "/nonexistent-directory/file");
  // The directory is missing, so this cannot open; the error is left unfetched so that IOResult
  // can only be 0 later if the reset drops it.
  ResetUnchecked(file, 6);

  ResetPlatformState();
  EXPECT_EQ(Video().mode, ScreenMode::kText);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  ::testing::internal::CaptureStdout();
  Write("quiet");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no echo before CloseGraph";
  EXPECT_EQ(Cell(1, 1).attribute, 0x07);
  OpenGraphics();
  EXPECT_EQ(GetColor(), 15);
}

class LineInput : public FreshPlatform {
 protected:
  std::string ReadWith(const std::string& script) {
    HeadlessOptions options;
    const ScriptParse parse = ParseScript(script);
    EXPECT_EQ(parse.error, "");
    options.script = parse.items;
    Start(std::move(options));
    return ReadLn();
  }
};

TEST_F(LineInput, EchoesAndEndsWithEnter) {
  HeadlessOptions options;
  options.script = ParseScript("type Otto\nkey Enter").items;
  Start(std::move(options));
  GotoXY(3, 4);
  TextColor(10);
  EXPECT_EQ(ReadLn(), "Otto");
  EXPECT_EQ(RowText(4), "  Otto");
  EXPECT_EQ(Cell(3, 4).attribute, 0x0A);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 5);
}

// Two backspaces leave "Hal"; if they only moved the cursor back without blanking, x would
// overwrite one l and the row would read "Halxo".
TEST_F(LineInput, BackspaceRemovesTheLastCharacterAndItsEcho) {
  EXPECT_EQ(ReadWith("type Hallo\nkey Backspace Backspace x Enter"), "Halx");
  EXPECT_EQ(RowText(1), "Halx");
}

TEST_F(LineInput, BackspaceOnAnEmptyLineDoesNothing) {
  EXPECT_EQ(ReadWith("key Backspace a Enter"), "a");
  EXPECT_EQ(RowText(1), "a");
}

TEST_F(LineInput, ExtendedKeysAndControlCodesAreIgnored) {
  // Left's scan code 75 is "K": it must not slip into the line.
  EXPECT_EQ(ReadWith("key a Left Esc Tab Ctrl+A code:127 F1 b Enter"), "ab");
  EXPECT_EQ(RowText(1), "ab");
}

TEST_F(LineInput, TakesAtMost255Characters) {
  const std::string line = ReadWith("type " + std::string(300, 'q') + "\nkey Enter");
  EXPECT_EQ(line, std::string(255, 'q'));
  EXPECT_EQ(RowText(4), std::string(15, 'q')) << "255 echoes fill three rows and 15 cells";
  EXPECT_EQ(RowText(5), "");
}

// The 256th q is dropped, so Backspace takes the 255th and leaves 254, and z fills the line to 255
// again.
TEST_F(LineInput, BackspaceAtTheLimitMakesRoomAgain) {
  EXPECT_EQ(ReadWith("type " + std::string(256, 'q') + "\nkey Backspace z Enter"),
            std::string(254, 'q') + "z");
}

TEST_F(LineInput, ShowsTheCursorOnlyWhileReading) {
  HeadlessOptions options;
  options.script = ParseScript("type ab\nwait 100\nkey Enter").items;
  HeadlessBackend& backend = Start(std::move(options));
  // Has to be switched on before ReadLn, whose waiting for keys yields the frames looked at below.
  backend.CaptureFramesAtWaits(true);
  ReadLn();
  ASSERT_FALSE(backend.CapturedFrames().empty());
  EXPECT_TRUE(backend.CapturedFrames().back().cursorVisible);
  EXPECT_FALSE(Video().cursorVisible);
}

TEST_F(LineInput, WorksOnTheGraphicsScreenWithEchoInTheHiddenText) {
  HeadlessOptions options;
  options.script = ParseScript("type ok\nkey Enter").items;
  Start(std::move(options));
  OpenGraphics();
  EXPECT_EQ(ReadLn(), "ok");
  EXPECT_EQ(Video().mode, ScreenMode::kGraphics);
  EXPECT_EQ(GetPixel(0, 0), 0);
  EXPECT_EQ(RowText(1), "ok");
}

}  // namespace
}  // namespace platform
