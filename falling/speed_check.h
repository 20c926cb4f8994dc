// The speed check: a timed fall of one piece down the empty well, whose duration in hundredths
// of a second paces every later game, and the speed file that keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "falling/data_file.h"
#include "falling/falling_pieces.h"
#include "falling/real48.h"
#include "falling/well.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/system.h"
#include "shape/shape.h"

namespace falling {

struct SpeedFileSetup {
  std::string_view dosFileName;  // "\\sixsped" or "\\speed"
  std::string_view checkText;    // UTF-8, e.g. "Sixfall prüft das System"
};

constexpr int32_t kHundredthsPerDay = 8640000;
constexpr uint16_t kCalibrationStepWait = 300;   // ms after every step of the fall
constexpr uint16_t kAfterCalibrationWait = 400;  // ms, outside the measured span

int32_t HundredthsOfDay(const platform::TimeOfDay& time);
int32_t TimeOfDayInHundredths();  // the clock, now
// t1 - t0; an end before the start means the check ran across midnight, so one day is added
// instead of storing a negative duration that would make every game wait 0 ms.
int32_t CalibrationDuration(int32_t t0, int32_t t1);

// The rest of a check after the timed fall: the pause, the record written and the file closed,
// "Fertig! Return drücken!" and the wait for Return, the screen cleared.
void FinishSpeedCheck(platform::RecordFile& file, int32_t calibrationTime);

// The calibration fall on the cleared graphics screen, with the game's falling pieces;
// `speedFile` is open and is closed at the end. `checkText` is UTF-8.
template <typename S>
void SpeedCheck(platform::RecordFile& speedFile, std::string_view checkText,
                const S& cataloguePiece4, FallingPieces<S>& pieces, const WellGeometry& well) {
  const std::string text = platform::Cp437(checkText);
  platform::SetColor(15);
  const int32_t start = TimeOfDayInHundredths();
  DrawWellWalls(well);
  shape::CopyShape(pieces.currentPiece, cataloguePiece4);
  shape::MoveShape(pieces.currentPiece, 252, 28);
  for (;;) {
    platform::SetColor(15);
    platform::OutTextXY(420, 100, text);
    // The same step as a falling piece's in a game, so the time measured is a game's.
    if (!FallStep(pieces, 4)) {
      // The piece dealt last in this run, 0 before the first game.
      platform::SetColor(pieces.pieceNumber);
      break;
    }
    platform::Delay(kCalibrationStepWait);
  }
  shape::FillCells(pieces.currentPiece);
  const int32_t end = TimeOfDayInHundredths();
  FinishSpeedCheck(speedFile, CalibrationDuration(start, end));
}

// In a menu pass: opens (or creates) the speed file and runs the check when the menu key was
// 'g' or the file holds no value yet; otherwise closes it again.
template <typename S>
void PrepareSpeedFile(const SpeedFileSetup& setup, const std::string& directory, char menuKey,
                      const S& cataloguePiece4, FallingPieces<S>& pieces,
                      const WellGeometry& well) {
  platform::RecordFile file;
  // A file without a whole record holds no value yet: the check is due.
  const bool empty =
      OpenOrCreate(file, platform::DataFilePath(directory, setup.dosFileName), kReal48Bytes);
  if (menuKey == 'g' || empty) {
    SpeedCheck(file, setup.checkText, cataloguePiece4, pieces, well);
  } else {
    platform::Close(file);
  }
}

// The stored calibration time; the file was prepared in this menu pass.
double LoadCalibrationTime(const SpeedFileSetup& setup, const std::string& directory);

}  // namespace falling
