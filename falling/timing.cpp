/*
 * Turns a calibration duration into a scale and that into bounded waits: 1590 gives about 0.449,
 * so a factor of 190 waits 85 ms.
 */
#include "falling/timing.h"

#include <cmath>

namespace falling {

double TimeScale(double calibrationTime) {
  if (!std::isfinite(calibrationTime) || calibrationTime < kShortestPlausibleCalibrationTime ||
      calibrationTime > kLongestPlausibleCalibrationTime) {
    calibrationTime = kSoundMachineCalibrationTime;
  }
  return kReferenceCalibrationTime / calibrationTime;
}

uint16_t ScaledWait(double timeScale, double factor) {
  const double milliseconds = std::round(timeScale * factor);  // halves away from zero
  // Negated so that NaN also gives 0 and never reaches the cast.
  if (!(milliseconds > 0)) return 0;
  if (milliseconds > kLongestWait) return kLongestWait;
  return static_cast<uint16_t>(milliseconds);
}

}  // namespace falling
