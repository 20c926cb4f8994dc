// The screen image scaled into the window's letterbox by nearest pixels. No SDL here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/screen_image.h"

namespace platform {

// Each window pixel of the target shows the image pixel under its centre, so whole factors
// repeat every image pixel exactly as often.
class NearestScaler {
 public:
  void Configure(int sourceWidth, int sourceHeight, ScreenRect target);
  ScreenRect Target() const { return target_; }
  // The window pixels that show the image pixels of `source`; empty when none of them shows.
  ScreenRect TargetOf(ScreenRect source) const;
  // Writes the window pixels `part` (inside the target) from `image`; `out` is where the
  // pixel (part.x, part.y) goes and `outPitch` the distance between its rows, in pixels.
  void Scale(const uint32_t* image, ScreenRect part, uint32_t* out, int outPitch) const;

 private:
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  ScreenRect target_{};
  std::vector<int> sourceColumnOf_;  // per target column
  std::vector<int> sourceRowOf_;     // per target row
  std::vector<int> firstColumnOf_;   // per source column and one past the end
  std::vector<int> firstRowOf_;      // per source row and one past the end
};

}  // namespace platform
