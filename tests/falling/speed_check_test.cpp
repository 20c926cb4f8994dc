#include "falling/speed_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "falling/real48.h"
#include "falling/timing.h"
#include "falling/well.h"
#include "gtest/gtest.h"
#include "platform/graph.h"
#include "platform/heap.h"
#include "platform/video.h"
#include "shape/shape.h"
#include "tests/support/headless_script.h"

namespace falling {
namespace {

using test_support::LoseSuperuserRights;
using test_support::ReadBytes;
using test_support::ScratchDirectory;
using test_support::StartHeadless;
using test_support::WriteBytes;

using Piece = shape::Shape<6>;

constexpr SpeedFileSetup kSetup{"\\sixsped", "Sixfall prüft das System"};
const std::vector<uint8_t> k1500 = {0x8B, 0x00, 0x00, 0x00, 0x80, 0x3B};
const std::vector<uint8_t> k714 = {0x8A, 0x00, 0x00, 0x00, 0x80, 0x32};

TEST(TimeOfDay, CountsHundredthsSinceMidnight) {
  EXPECT_EQ(HundredthsOfDay({0, 0, 0, 0}), 0);
  EXPECT_EQ(HundredthsOfDay({10, 10, 58, 0}), 3665800);
  EXPECT_EQ(HundredthsOfDay({23, 59, 59, 99}), kHundredthsPerDay - 1);
}

TEST(CalibrationDuration, IsTheSpanEvenAcrossMidnight) {
  EXPECT_EQ(CalibrationDuration(HundredthsOfDay({10, 10, 58, 0}), HundredthsOfDay({10, 11, 13, 0})),
            1500);
  EXPECT_EQ(CalibrationDuration(HundredthsOfDay({23, 59, 55, 0}), HundredthsOfDay({0, 0, 10, 0})),
            1500);
  EXPECT_EQ(CalibrationDuration(500, 500), 0);
}

// Catalogue piece 4 of Sixfall, a 2 x 3 block.
Piece BlockPiece() {
  Piece piece;
  constexpr int kOutline[][2] = {{0, 0}, {0, 42}, {28, 42}, {28, 0}, {0, 0}};
  for (int i = 4; i >= 0; --i) shape::PushVertex(piece, kOutline[i][0], kOutline[i][1]);
  constexpr int kCells[][2] = {{7, 7}, {21, 7}, {21, 21}, {7, 35}, {7, 21}, {21, 35}};
  for (int i = 0; i < 6; ++i) shape::SetPoint(piece.cells[i], kCells[i][0], kCells[i][1]);
  shape::SetPoint(piece.pivot, 14, 14);
  shape::SetPoint(piece.handle, 14, 14);
  return piece;
}

int OpenDescriptors() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator()));
}

// As if a game of this run had last dealt piece `number`.
falling::FallingPieces<Piece> WithPieceNumber(uint8_t number) {
  falling::FallingPieces<Piece> pieces;
  pieces.pieceNumber = number;
  return pieces;
}

class SpeedFile : public testing::Test {
 protected:
  // Return arrives long after the fall, so the program waits for it with "Fertig!" standing.
  void Start(platform::TimeOfDay start = {10, 0, 0, 0},
             std::string_view script = "wait 100000\nkey Enter\n") {
    backend = &StartHeadless(script, start);
    int driver = platform::kDetect, mode = 0;
    platform::InitGraph(driver, mode, "");
    catalogueFour = BlockPiece();
  }
  // The check piece starts with its lowest cells at y 63; a bar from y 428 refuses the step that
  // would bring them from 413 to 420, so the fall takes exactly 50 steps of 300 ms.
  static void BarAfterFiftySteps() {
    platform::SetFillStyle(platform::kSolidFill, 7);
    platform::Bar(230, 428, 300, 440);
    platform::SetFillStyle(platform::kSolidFill, 15);  // the walls come in the default style
  }
  void Prepare(char menuKey) {
    PrepareSpeedFile(kSetup, directory.path(), menuKey, catalogueFour, pieces, kSixfallWell);
  }
  int Delays(std::string_view milliseconds) const {
    const std::string suffix = " Delay " + std::string(milliseconds);
    return static_cast<int>(
        std::count_if(backend->Events().begin(), backend->Events().end(),
                      [&](const std::string& e) { return e.ends_with(suffix); }));
  }
  std::string Path() const { return directory.File("sixsped"); }

  ScratchDirectory directory;
  platform::HeadlessBackend* backend = nullptr;
  Piece catalogueFour;
  falling::FallingPieces<Piece> pieces = WithPieceNumber(9);
  const Piece& currentPiece = pieces.currentPiece;
};

TEST_F(SpeedFile, FifteenSecondFallIsStoredAs1500InASixByteFile) {
  Start({10, 10, 58, 0});
  backend->CaptureFramesAtWaits(true);
  BarAfterFiftySteps();
  Prepare('e');  // a missing file means a check whatever the key
  EXPECT_EQ(ReadBytes(Path()), k1500);
  EXPECT_EQ(Delays("300"), 50);
  EXPECT_EQ(Delays("400"), 1);
  EXPECT_EQ(LoadCalibrationTime(kSetup, directory.path()), 1500.0);

  // At the wait for Return: the settled piece in the colour of the last piece dealt, the white
  // walls, and the screen cleared once Return came.
  const platform::VideoState& atReturn = backend->CapturedFrames().back();
  for (const shape::Point& cell : currentPiece.cells) {
    EXPECT_EQ(atReturn.pixels[cell.y * platform::kScreenWidth + cell.x], pieces.pieceNumber);
  }
  EXPECT_EQ(currentPiece.cells[3].y, 413);
  const WallBar& wall = kSixfallWell.leftWall;
  EXPECT_EQ(atReturn.pixels[wall.y1 * platform::kScreenWidth + wall.x1], 15);
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_TRUE(std::all_of(platform::Video().pixels.begin(), platform::Video().pixels.end(),
                          [](uint8_t p) { return p == 0; }));
}

TEST_F(SpeedFile, TextsStandWhereTheyBelong) {
  Start();
  backend->CaptureFramesAtWaits(true);
  BarAfterFiftySteps();
  Prepare('m');
  const auto& frames = backend->CapturedFrames();
  ASSERT_GE(frames.size(), 2u);
  const auto whiteIn = [](const platform::VideoState& frame, int top) {
    int white = 0;
    for (int y = top; y < top + 8; ++y) {
      for (int x = 420; x < 640; ++x) white += frame.pixels[y * platform::kScreenWidth + x] == 15;
    }
    return white;
  };
  EXPECT_GT(whiteIn(frames.front(), 100), 0);  // the check text during the fall
  EXPECT_EQ(whiteIn(frames.front(), 110), 0);
  EXPECT_GT(whiteIn(frames.back(), 110), 0);  // "Fertig! Return drücken!"
}

TEST_F(SpeedFile, CheckAcrossMidnightStoresItsRealDuration) {
  Start({23, 59, 55, 0});
  BarAfterFiftySteps();
  Prepare('m');
  EXPECT_EQ(ReadBytes(Path()), k1500);
}

TEST_F(SpeedFile, FallDownTheEmptyWellEndsAboveTheBottomWall) {
  Start();
  Prepare('o');
  // Lowest cells from y 63 to 434: one step more would sample the wall's top row, y 448.
  EXPECT_EQ(Delays("300"), 53);
  EXPECT_EQ(currentPiece.cells[3].y, 434);
  EXPECT_EQ(LoadCalibrationTime(kSetup, directory.path()), 1590.0);
}

TEST_F(SpeedFile, KeyGRerunsTheCheckOverAStoredValue) {
  WriteBytes(Path(), k714);
  Start();
  BarAfterFiftySteps();
  Prepare('g');
  EXPECT_EQ(ReadBytes(Path()), k1500);
}

TEST_F(SpeedFile, StoredValueMeansNoCheckAndNoOpenFile) {
  WriteBytes(Path(), k714);
  Start({10, 0, 0, 0}, "key Enter\n");
  const int before = OpenDescriptors();
  for (char key : {'m', 'o', 'e', 'm'}) {
    Prepare(key);
    EXPECT_EQ(LoadCalibrationTime(kSetup, directory.path()), 714.0);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(Delays("300"), 0);
  EXPECT_EQ(ReadBytes(Path()), k714);
  EXPECT_TRUE(platform::KeyPressed());  // Return is still waiting: nothing was read
}

TEST_F(SpeedFile, ShortFileGetsACheck) {
  WriteBytes(Path(), {0x8A, 0x00, 0x00});
  Start();
  BarAfterFiftySteps();
  Prepare('m');
  EXPECT_EQ(ReadBytes(Path()), k1500);
}

TEST_F(SpeedFile, LongFileKeepsItsTail) {
  std::vector<uint8_t> bytes = k714;
  bytes.insert(bytes.end(), {1, 2, 3, 4});
  WriteBytes(Path(), bytes);
  Start();
  Prepare('m');
  EXPECT_EQ(LoadCalibrationTime(kSetup, directory.path()), 714.0);
  BarAfterFiftySteps();
  Prepare('g');
  std::vector<uint8_t> expected = k1500;
  expected.insert(expected.end(), {1, 2, 3, 4});
  EXPECT_EQ(ReadBytes(Path()), expected);
}

TEST_F(SpeedFile, DamagedValueLoadsAsAFiniteNumber) {
  WriteBytes(Path(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  Start();
  Prepare('m');
  EXPECT_TRUE(std::isfinite(LoadCalibrationTime(kSetup, directory.path())));
}

// A value no calibration fall can have measured paces the game as a sound machine's 1590 does,
// whether it is too small (every wait minutes long) or too large (every wait 0 ms); up to an
// hour the value counts.
TEST_F(SpeedFile, ImplausibleValuesPaceTheGameAsASoundMachine) {
  struct Case {
    std::array<uint8_t, kReal48Bytes> bytes;
    double pacedAs;
  };
  const Case cases[] = {
      {{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}, 1590},  // a zero exponent: 0
      {EncodeReal48(-1500), 1590},
      {EncodeReal48(199), 1590},
      {EncodeReal48(200), 200},
      {EncodeReal48(360000), 360000},  // an hour
      {EncodeReal48(360001), 1590},
      {EncodeReal48(8640000), 1590},                 // a day
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 1590},  // the largest value
  };
  Start({10, 0, 0, 0}, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(DecodeReal48(c.bytes.data()));
    WriteBytes(Path(), std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    Prepare('m');
    EXPECT_EQ(TimeScale(LoadCalibrationTime(kSetup, directory.path())), 714.0 / c.pacedAs);
    EXPECT_EQ(ReadBytes(Path()), std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()))
        << "the file is taken as it stands";
  }
}

using SpeedFileDeathTest = SpeedFile;  // death tests run first

TEST_F(SpeedFileDeathTest, WriteProtectedFileEndsWithTheIoErrorReport) {
  WriteBytes(Path(), k714);
  chmod(Path().c_str(), 0444);
  chmod(directory.path().c_str(), 0777);
  Start();
  EXPECT_EXIT((LoseSuperuserRights(), Prepare('m')),
              testing::ExitedWithCode(platform::kAccessDenied), "Runtime error 5");
  EXPECT_EQ(ReadBytes(Path()), k714);
}

TEST_F(SpeedFileDeathTest, UncreatableFileEndsWithTheIoErrorReport) {
  chmod(directory.path().c_str(), 0555);
  Start();
  EXPECT_EXIT((LoseSuperuserRights(), Prepare('m')),
              testing::ExitedWithCode(platform::kAccessDenied), "Runtime error 5");
}

}  // namespace
}  // namespace falling
