#include "falling/speed_check.h"

#include <array>

#include "falling/data_file.h"
#include "falling/real48.h"

namespace falling {

int32_t HundredthsOfDay(const platform::TimeOfDay& time) {
  return int32_t{time.hour} * 360000 + int32_t{time.minute} * 6000 + int32_t{time.second} * 100 +
         int32_t{time.hundredths};
}

int32_t TimeOfDayInHundredths() {
  platform::TimeOfDay now;
  platform::GetTime(now.hour, now.minute, now.second, now.hundredths);
  return HundredthsOfDay(now);
}

int32_t CalibrationDuration(int32_t t0, int32_t t1) {
  // The clock starts again at 0 at midnight; a check is far shorter than a day.
  return t1 < t0 ? t1 - t0 + kHundredthsPerDay : t1 - t0;
}

void FinishSpeedCheck(platform::RecordFile& file, int32_t calibrationTime) {
  platform::Delay(kAfterCalibrationWait);
  const std::array<uint8_t, kReal48Bytes> record = EncodeReal48(calibrationTime);
  // Written as the tables are, beside the file and put in its place once on the disk, so that
  // a program killed meanwhile leaves the old value, not a torn one. What a longer file holds
  // after the first record stays.
  const std::string path = file.path;
  platform::Close(file);
  SaveFirstRecord(path, kReal48Bytes, record.data(), platform::Rest::kKept);
  platform::SetColor(15);
  platform::OutTextXY(420, 110, platform::Cp437("Fertig! Return drücken!"));
  platform::ReadLn();
  platform::ClearDevice();
}

double LoadCalibrationTime(const SpeedFileSetup& setup, const std::string& directory) {
  std::array<uint8_t, kReal48Bytes> record{};
  ReadFirstRecord(platform::DataFilePath(directory, setup.dosFileName), kReal48Bytes,
                  record.data());
  return DecodeReal48(record.data());
}

}  // namespace falling
