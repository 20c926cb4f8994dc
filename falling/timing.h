// Every wait of a falling game is a multiple of timeScale = 714 / calibrationTime.
#pragma once

#include <cstdint>

namespace falling {

// timeScale = kReferenceCalibrationTime / calibrationTime.
constexpr double kReferenceCalibrationTime = 714.0;
// What the calibration fall measures when drawing costs nothing: 53 steps of 300 ms. A stored
// value that is not a number, shorter than any real check can take or longer than any machine
// would need for it comes from a damaged speed file (or a clock that jumped) and paces the game
// as such a sound machine would, so it never stalls the game for minutes nor makes every wait
// 0 ms.
constexpr double kSoundMachineCalibrationTime = 1590.0;
constexpr double kShortestPlausibleCalibrationTime = 200.0;
constexpr double kLongestPlausibleCalibrationTime = 360000.0;  // an hour, in hundredths
// No single wait is longer than this: an absurdly small calibration value must not freeze the
// game for minutes.
constexpr uint16_t kLongestWait = 5000;

double TimeScale(double calibrationTime);
// Round(timeScale * factor) in whole milliseconds, halves away from zero; a negative result
// waits 0 ms and a result above kLongestWait waits kLongestWait.
uint16_t ScaledWait(double timeScale, double factor);

}  // namespace falling
