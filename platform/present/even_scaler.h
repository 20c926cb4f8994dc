// The picture enlarged as the even scaling does it (whole factor with nearest pixels, then
// linear filtering into the box), in software: for outputs that are plain pixel buffers, and the
// reference a window's own scaling is checked against. No SDL here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/present/layout.h"

namespace platform {

class EvenScaler {
 public:
  void Configure(int sourceWidth, int sourceHeight, const PictureLayout& layout);
  ScreenRect Target() const { return target_; }
  // The output pixels whose value depends on image pixels of `source`; empty when none does.
  ScreenRect TargetOf(ScreenRect source) const;
  // Writes the output pixels `part` (inside the target) from `image` (0xAARRGGBB); `out` is
  // where the pixel (part.x, part.y) goes and `outPitch` the distance between its rows, in
  // pixels.
  void Scale(const uint32_t* image, ScreenRect part, uint32_t* out, int outPitch) const;

  // How one output coordinate is made: from source pixel `first`, and `weight`/256 of `second`.
  struct Sample {
    int first = 0;
    int second = 0;
    int weight = 0;
  };

 private:
  struct Axis {
    std::vector<Sample> samples;  // per output coordinate of the target
    std::vector<int> firstUser;   // per source coordinate and one past the end
  };
  static void Build(Axis& axis, int sourceLength, int factor, int targetLength);
  static ScreenRect Span(const Axis& axis, int sourceFirst, int sourceEnd, int sourceLength);

  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  int factorX_ = 0;
  int factorY_ = 0;
  ScreenRect target_{};
  Axis columns_;
  Axis rows_;
  mutable std::vector<uint32_t> rowA_;  // the two source rows of a line, filtered across
  mutable std::vector<uint32_t> rowB_;
};

}  // namespace platform
