/*
 * Plays small programs against the headless backend and checks what they leave behind: the virtual
 * clock, the keys read, the event log and the snapshot files. A test starts the backend, by
 * StartWith from a script text or by Start with options of its own, and then calls the drawing,
 * sound and key functions as a game would. Snapshots and logs land in the fixture's scratch
 * directory and are read back from there. A snapshot is a PNG once OpenGraphics has run and a text
 * file with an attribute file before that. The death tests end the program in a child process,
 * whose files the parent then examines.
 */
#include "platform/headless/headless.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/scratch_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// One palette index per pixel, row after row without padding. At does no bounds check, so x and y
// must lie inside width and height.
struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> indices;
  int At(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
};

// libpng reports an error by jumping back to setjmp, which then returns nonzero: the reading is
// left and the cleanup below still runs. A file that cannot be opened gives an image of size 0 by
// 0.
PngImage ReadPalettePng(const std::string& path) {
  PngImage image;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // The rows are read below as one byte per pixel, which fits a palette image of 8 bits and no
    // other layout.
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    png_colorp colors = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colors, &count);
    // The colours belong to libpng's info struct, so they are copied before that is destroyed.
    image.palette.assign(colors, colors + count);
    image.indices.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
      png_read_row(png, image.indices.data() + static_cast<size_t>(y) * image.width, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return image;
}

using test_support::ReadText;

class Headless : public FreshPlatform {
 protected:
  // A script that does not parse fails the test here, but the start still goes ahead with the
  // items it gave. Events are kept in memory as well as written to events.log, so a test can
  // compare either.
  HeadlessBackend& StartWith(const std::string& script) {
    HeadlessOptions options;
    const ScriptParse parse = ParseScript(script);
    EXPECT_EQ(parse.error, "");
    options.script = parse.items;
    options.snapshotDirectory = out_.string();
    options.eventsLogPath = (out_ / "events.log").string();
    options.keepEvents = true;
    return Start(std::move(options));
  }

  void FillScreen(int color) {
    SetFillStyle(kSolidFill, color);
    // Bar includes both corners, hence the last column and row instead of the size.
    Bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  }

  test_support::ScratchDirectory scratch_{"platform-headless"};
  // Initialised from scratch_, so it has to be declared after it.
  fs::path out_ = scratch_.path();
};

TEST_F(Headless, DelayAdvancesTheVirtualClockAndDrawingTakesNoTime) {
  HeadlessOptions options;
  options.start = {23, 59, 59, 0};
  HeadlessBackend& backend = Start(std::move(options));
  OpenGraphics();
  Bar(0, 0, 639, 479);
  EXPECT_EQ(backend.ElapsedMilliseconds(), 0u);
  Delay(1234);
  Delay(0);
  EXPECT_EQ(backend.ElapsedMilliseconds(), 1234u);
  uint16_t hour, minute, second, hundredths;
  GetTime(hour, minute, second, hundredths);
  // 23:59:59.00 plus 1234 ms is 0:00:00.234, and the hundredths are cut to 23, not rounded.
  EXPECT_EQ((std::vector<int>{hour, minute, second, hundredths}), (std::vector<int>{0, 0, 0, 23}))
      << "the clock runs past midnight";
}

TEST_F(Headless, LogsEverySoundNoSoundAndDelayWithItsTime) {
  HeadlessBackend& backend = StartWith("");
  Sound(117);
  Delay(600);
  Sound(0);
  Sound(18);
  NoSound();
  Delay(0);
  // A Delay is logged with the time at which it begins, so the 600 ms wait stands at 0 and what
  // follows at 600. Sound(0) stays a Sound line and is not turned into NoSound, and a wait of no
  // length is logged too.
  const std::vector<std::string> expected = {"0 Sound 117",  "0 Delay 600", "600 Sound 0",
                                             "600 Sound 18", "600 NoSound", "600 Delay 0"};
  EXPECT_EQ(backend.Events(), expected);
  std::string file;
  for (const std::string& line : expected) file += line + "\n";
  backend.Terminate(0);
  EXPECT_EQ(ReadText(out_ / "events.log"), file) << "complete when the program ends";
}

// The time text is carried on from one wait to the next: every step size, over every carry, gives
// the time written out in full, and every argument its digits; whether the log is kept in memory
// as well as in its file (true) or goes only to the file, where most lines are made another way.
class LoggedTimes : public Headless, public ::testing::WithParamInterface<bool> {};

TEST_P(LoggedTimes, AreTheSumsOfTheWaitsAcrossEveryCarry) {
  HeadlessOptions options;
  options.eventsLogPath = (out_ / "events.log").string();
  options.keepEvents = GetParam();
  HeadlessBackend& backend = Start(std::move(options));
  uint64_t now = 0;
  std::vector<std::string> expected;
  // The line is built before now moves on, because the log gives the start of a wait. The
  // parameter is already 16 bits wide, so the expected text shows the same number that Delay
  // receives.
  const auto wait = [&](uint16_t milliseconds) {
    Delay(milliseconds);
    expected.push_back(std::to_string(now) + " Delay " + std::to_string(milliseconds));
    now += milliseconds;
  };
  const auto tone = [&](uint16_t hertz) {
    Sound(hertz);
    expected.push_back(std::to_string(now) + " Sound " + std::to_string(hertz));
  };
  // A game's steps: over 980 to 1000, 1980 to 2000 and the like, one short step at a time.
  for (int step = 0; step < 160; ++step) {
    tone(static_cast<uint16_t>(100 + step));
    wait(20);
  }
  for (int step = 0; step < 400; ++step) wait(3);
  // Values around a change in the number of digits, such as 9, 99 and 9999, and the largest
  // argument that Delay takes.
  const uint16_t steps[] = {1, 9, 20, 40, 91, 99, 100, 101, 999, 5000, 9999, 65535};
  // Under an hour in all: a program waiting longer with the script used up is ended.
  for (int round = 0; round < 40; ++round) {
    for (uint16_t step : steps) {
      // Adding up to 6 shifts the carries from round to round: 9999 becomes 10000 in round 1. The
      // cast wraps 65535 + 1 to 0, so the long wait keeps its full length just in the rounds
      // divisible by 7, which keeps the total far below an hour.
      wait(static_cast<uint16_t>(step + round % 7));
      tone(440);
      tone(static_cast<uint16_t>(4090 + round));  // a few too large to keep their text
      if (round % 3 == 0) {
        NoSound();
        expected.push_back(std::to_string(now) + " NoSound");
      }
    }
  }
  // Without keepEvents there is no list in memory to compare, and the file alone is checked.
  if (GetParam()) {
    EXPECT_EQ(backend.Events(), expected);
  }
  backend.Terminate(0);
  std::string file;
  for (const std::string& line : expected) file += line + "\n";
  EXPECT_EQ(ReadText(out_ / "events.log"), file);
}

INSTANTIATE_TEST_SUITE_P(KeptOrNot, LoggedTimes, ::testing::Bool());

TEST_F(Headless, ALogWrittenToAFileIsNotAlsoKeptInMemory) {
  HeadlessOptions options;
  options.eventsLogPath = (out_ / "events.log").string();
  HeadlessBackend& backend = Start(std::move(options));
  for (int i = 0; i < 20'000; ++i) Delay(1);
  EXPECT_TRUE(backend.Events().empty());
  backend.Terminate(0);
  const std::string log = ReadText(out_ / "events.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 20'000);
  // The last of 20,000 waits of 1 ms begins at 19999. The leading newline makes the match cover a
  // whole line, not the tail of a longer number.
  EXPECT_TRUE(log.ends_with("\n19999 Delay 1\n"));
}

TEST_F(Headless, KeysWithoutAWaitAreTypeAhead) {
  StartWith("key a b");
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed()) << "KeyPressed takes nothing away";
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 'b');
}

// The a is read at 100, which makes b due at 600: at 550 it is not there yet, at 600 it is.
// Reading b late, at 1600, moves c to 1900, since the wait runs from the reading and not from the
// time b was due.
TEST_F(Headless, AWaitCountsFromTheLastKeyRead) {
  HeadlessBackend& backend = StartWith("key a\nwait 500\nkey b\nwait 300\nkey c");
  Delay(100);
  EXPECT_EQ(ReadKey(), 'a');  // read at 100
  EXPECT_FALSE(KeyPressed());
  Delay(450);
  EXPECT_FALSE(KeyPressed());
  Delay(50);
  EXPECT_TRUE(KeyPressed()) << "due at 600";
  Delay(1000);
  EXPECT_EQ(ReadKey(), 'b');  // read at 1600
  EXPECT_EQ(ReadKey(), 'c') << "the clock jumps while ReadKey blocks";
  EXPECT_EQ(backend.ElapsedMilliseconds(), 1900u);
}

TEST_F(Headless, ConsecutiveWaitsAddUp) {
  HeadlessBackend& backend = StartWith("wait 100\nwait 250\nkey x");
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(backend.ElapsedMilliseconds(), 350u);
}

TEST_F(Headless, ExtendedKeysGiveZeroThenTheScanCode) {
  // Left has no character of its own, so one script key takes two reads: 0 first, then the scan
  // code 75.
  StartWith("key Left");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed()) << "the scan code waits";
  EXPECT_EQ(ReadKey(), 75);
}

TEST_F(Headless, ABusyKeyPollMovesTheClockToTheNextKey) {
  HeadlessBackend& backend = StartWith("wait 2000\nkey q");
  // The loop calls no Delay, so the polls themselves have to move the clock or it would not end.
  while (!KeyPressed()) {
  }
  EXPECT_EQ(backend.ElapsedMilliseconds(), 2000u);
  EXPECT_EQ(ReadKey(), 'q');
}

TEST_F(Headless, SnapIsTakenAtTheNextWait) {
  StartWith("key a\nsnap after_a\nwait 50\nkey b");
  OpenGraphics();
  EXPECT_EQ(ReadKey(), 'a');
  FillScreen(2);
  // Nothing is due for another 50 ms, so this poll counts as a wait. Colour 2 is on the screen
  // now, and colour 3 comes too late for the picture.
  EXPECT_FALSE(KeyPressed()) << "a wait: the snap is taken now";
  FillScreen(3);
  Delay(50);
  EXPECT_EQ(ReadKey(), 'b');
  const PngImage image = ReadPalettePng((out_ / "after_a.png").string());
  ASSERT_EQ(image.width, kScreenWidth);
  ASSERT_EQ(image.height, kScreenHeight);
  EXPECT_EQ(image.At(320, 240), 2);
}

TEST_F(Headless, TypeAheadAfterASnapIsNotHeldBack) {
  // A snap only watches: the program finds the next key waiting as it would without it, and
  // reading a key that is due is no wait.
  StartWith("key a\nsnap later\nkey b");
  OpenGraphics();
  ReadKey();
  FillScreen(2);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_FALSE(fs::exists(out_ / "later.png")) << "no wait yet";
  FillScreen(3);
  Delay(10);
  EXPECT_EQ(ReadPalettePng((out_ / "later.png").string()).At(0, 0), 3);
}

TEST_F(Headless, BlockingInReadKeyTakesTheSnapsDueMeanwhile) {
  // With a read at 0, the snaps fall due at 300 and 1000, both inside the one ReadKey that blocks
  // until b at 1000.
  StartWith("key a\nwait 300\nsnap early\nwait 700\nsnap late\nkey b");
  OpenGraphics();
  ReadKey();
  FillScreen(4);
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(ReadPalettePng((out_ / "early.png").string()).At(0, 0), 4);
  EXPECT_EQ(ReadPalettePng((out_ / "late.png").string()).At(0, 0), 4);
}

TEST_F(Headless, SnapAfterAWaitShowsTheScreenAtThatTime) {
  StartWith("key a\nwait 1000\nsnap falling\nkey b");
  OpenGraphics();
  ReadKey();
  FillScreen(1);
  Delay(600);
  FillScreen(2);
  EXPECT_FALSE(KeyPressed());
  Delay(600);  // the program waits from 600 to 1200: the screen at 1000 is this one
  FillScreen(3);
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(ReadPalettePng((out_ / "falling.png").string()).At(0, 0), 2);
}

TEST_F(Headless, SnapOfTheTextScreenWritesCharactersAndAttributes) {
  StartWith("snap table");
  // 132 is 0x84, the attribute expected below for the cells that Write fills.
  TextColor(132);
  GotoXY(3, 2);
  Write(Cp437("Tschüß  "));
  Delay(1);
  const std::string text = ReadText(out_ / "table.txt");
  // Blanks at the end of a row are left out of the text, so the two written after the word do not
  // show, and untouched rows become empty lines.
  std::string expected = "\n  Tschüß\n";
  for (int row = 3; row <= 25; ++row) expected += "\n";
  EXPECT_EQ(text, expected);
  const std::string attributes = ReadText(out_ / "table.attr");
  // A row is 80 cells of two hex digits and a newline, 161 bytes, so row 2 starts at offset 161.
  // Its first ten cells are two untouched ones with 07 and eight written with 84, the two trailing
  // blanks among them.
  ASSERT_EQ(attributes.size(), 25u * 161u);
  EXPECT_EQ(attributes.substr(161, 20), "07078484848484848484");
}

TEST_F(Headless, PngPaletteShowsTheBackgroundHueForColourZero) {
  StartWith("snap flash");
  OpenGraphics();
  for (int color = 0; color < 16; ++color) {
    SetFillStyle(kSolidFill, color);
    // Sixteen bars of 40 pixels fill the width of 640, and x = color * 40 + 20 below falls in the
    // middle of a bar.
    Bar(color * 40, 0, color * 40 + 39, 479);
  }
  SetBkColor(9);
  Delay(1);
  const PngImage image = ReadPalettePng((out_ / "flash.png").string());
  ASSERT_EQ(image.palette.size(), 16u);
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(image.At(color * 40 + 20, 100), color);
    // The background colour changes palette entry 0 and not the pixels: they keep index 0 and take
    // on the hue of colour 9.
    const uint32_t rgb = kPalette[color == 0 ? 9 : color];
    EXPECT_EQ(image.palette[color].red, rgb >> 16) << color;
    EXPECT_EQ(image.palette[color].green, (rgb >> 8) & 0xFF) << color;
    EXPECT_EQ(image.palette[color].blue, rgb & 0xFF) << color;
  }
}

TEST_F(Headless, CapturesAFrameAtEachWaitThatFindsTheScreenChanged) {
  HeadlessBackend& backend = StartWith("");
  OpenGraphics();
  backend.CaptureFramesAtWaits(true);
  FillScreen(1);
  Delay(10);
  // The screen is as the wait before left it, so this one adds no frame.
  Delay(10);
  FillScreen(4);
  // At polls no virtual time passes: the program may be between two drawing steps.
  KeyPressed();
  KeyPressed();
  ASSERT_EQ(backend.CapturedFrames().size(), 1u);
  // Even a wait of 0 ms counts as a wait and captures colour 4, which the polls above passed over.
  Delay(0);
  ASSERT_EQ(backend.CapturedFrames().size(), 2u);
  EXPECT_EQ(backend.CapturedFrames()[0].pixels[0], 1);
  EXPECT_EQ(backend.CapturedFrames()[1].pixels[0], 4);
}

TEST_F(Headless, ReadKeyWorksAfterTheDisplayIsClosed) {
  StartWith("key z");
  OpenGraphics();
  CloseGraph();
  EXPECT_EQ(ReadKey(), 'z');
}

using HeadlessDeathTest = Headless;

TEST_F(HeadlessDeathTest, WaitingForAKeyTheScriptLacksWritesTheFinalScreenAndEnds) {
  StartWith("key a");
  OpenGraphics();
  ReadKey();
  FillScreen(6);
  // The statement runs in a child process that starts with the screen drawn above. The parent
  // lives on and reads the final.png that the child wrote before it ended with code 0.
  EXPECT_EXIT(ReadKey(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadPalettePng((out_ / "final.png").string()).At(5, 5), 6);
}

TEST_F(HeadlessDeathTest, TheFinalTextScreenIsWrittenAsText) {
  StartWith("");
  Write("Ende");
  EXPECT_EXIT(ReadKey(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadText(out_ / "final.txt").substr(0, 5), "Ende\n");
  EXPECT_TRUE(fs::exists(out_ / "final.attr"));
}

TEST_F(HeadlessDeathTest, PollingForeverWithTheScriptUsedUpEnds) {
  StartWith("key a");
  ReadKey();
  // Polling must come to an end both when the program does nothing else and when it waits between
  // the polls, as in the second loop. Both children start from the same state, with the one key
  // already read.
  EXPECT_EXIT(
      {
        while (true) KeyPressed();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        while (!KeyPressed()) Delay(100);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(HeadlessDeathTest, EventsBeforeAHaltStayInTheLog) {
  StartWith("");
  EXPECT_EXIT(
      {
        Sound(440);
        Delay(5);
        RunError(kDiskWriteError, "/x");
      },
      ::testing::ExitedWithCode(101), "Runtime error 101: disk write error: /x");
  // The child ended through RunError, not through a normal end, and both lines still had to reach
  // the file.
  EXPECT_EQ(ReadText(out_ / "events.log"), "0 Sound 440\n0 Delay 5\n");
}

}  // namespace
}  // namespace platform
