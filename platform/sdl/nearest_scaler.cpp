/*
 * Scales an image by nearest pixels through lookup tables, one pair for columns and one for rows.
 * Configure builds them and has to come before TargetOf and Scale, which index them unchecked.
 * TargetOf maps a changed image rectangle to window pixels, and Scale fills such a rectangle.
 */
#include "platform/sdl/nearest_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

// For each target coordinate the source one under its centre, and for each source coordinate
// the first target one showing it (or a later source coordinate).
void BuildAxis(int sourceLength, int targetLength, std::vector<int>& sourceOf,
               std::vector<int>& firstTargetOf) {
  sourceOf.resize(static_cast<size_t>(targetLength));
  for (int t = 0; t < targetLength; ++t) {
    // The centre (t + 1/2) * source / target is kept in whole numbers by doubling both sides, in
    // 64 bits against overflow. Two source pixels on five target ones give 0, 0, 1, 1, 1.
    const int64_t centre = (2 * int64_t{t} + 1) * sourceLength;
    sourceOf[static_cast<size_t>(t)] = static_cast<int>(centre / (2 * int64_t{targetLength}));
  }
  firstTargetOf.assign(static_cast<size_t>(sourceLength) + 1, targetLength);
  // Going backwards lets the lowest target coordinate be the last one written. The example gives
  // 0, 2 and the end mark 5.
  for (int t = targetLength - 1; t >= 0; --t) {
    firstTargetOf[static_cast<size_t>(sourceOf[static_cast<size_t>(t)])] = t;
  }
  // When shrinking, some source pixels show nowhere and take over the next one's start. Four on
  // two give sources 1 and 3, hence starts 0, 0, 1, 1, 2: source 2 spans 1 to 1, nothing.
  for (int s = sourceLength - 1; s >= 0; --s) {
    firstTargetOf[static_cast<size_t>(s)] =
        std::min(firstTargetOf[static_cast<size_t>(s)], firstTargetOf[static_cast<size_t>(s) + 1]);
  }
}

}  // namespace

void NearestScaler::Configure(int sourceWidth, int sourceHeight, ScreenRect target) {
  if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ && target.x == target_.x &&
      target.y == target_.y && target.width == target_.width && target.height == target_.height) {
    return;
  }
  sourceWidth_ = std::max(sourceWidth, 0);
  sourceHeight_ = std::max(sourceHeight, 0);
  target_ = target;
  target_.width = std::max(target_.width, 0);
  target_.height = std::max(target_.height, 0);
  BuildAxis(sourceWidth_, target_.width, sourceColumnOf_, firstColumnOf_);
  BuildAxis(sourceHeight_, target_.height, sourceRowOf_, firstRowOf_);
}

ScreenRect NearestScaler::TargetOf(ScreenRect source) const {
  const auto clampTo = [](int value, int limit) { return std::clamp(value, 0, limit); };
  // Both ends are clamped, not the width, so x = -3 with width 5 keeps columns 0 and 1.
  const int left = clampTo(source.x, sourceWidth_);
  const int right = clampTo(source.x + source.width, sourceWidth_);
  const int top = clampTo(source.y, sourceHeight_);
  const int bottom = clampTo(source.y + source.height, sourceHeight_);
  const int x0 = firstColumnOf_[static_cast<size_t>(left)];
  // The end is where the next source column starts, so neighbouring rectangles meet without gap or
  // overlap.
  const int x1 = firstColumnOf_[static_cast<size_t>(right)];
  const int y0 = firstRowOf_[static_cast<size_t>(top)];
  const int y1 = firstRowOf_[static_cast<size_t>(bottom)];
  if (x1 <= x0 || y1 <= y0) return {};
  return {target_.x + x0, target_.y + y0, x1 - x0, y1 - y0};
}

void NearestScaler::Scale(const uint32_t* image, ScreenRect part, uint32_t* out,
                          int outPitch) const {
  // The tables count from the target's corner, while `part` is in window coordinates.
  const int x0 = part.x - target_.x;
  const int y0 = part.y - target_.y;
  const size_t rowBytes = static_cast<size_t>(part.width) * sizeof(uint32_t);
  int previousSourceRow = -1;
  const uint32_t* previousOut = nullptr;
  for (int row = 0; row < part.height; ++row) {
    uint32_t* line = out + static_cast<ptrdiff_t>(row) * outPitch;
    const int sourceRow = sourceRowOf_[static_cast<size_t>(y0 + row)];
    if (sourceRow == previousSourceRow) {
      // Rows repeated by the scaling are copies of the one before.
      std::memcpy(line, previousOut, rowBytes);
    } else {
      // Image rows are packed at sourceWidth_ pixels, whereas output rows may lie further apart
      // than they are wide.
      const uint32_t* source = image + static_cast<ptrdiff_t>(sourceRow) * sourceWidth_;
      const int* columnOf = &sourceColumnOf_[static_cast<size_t>(x0)];
      for (int column = 0; column < part.width; ++column) line[column] = source[columnOf[column]];
    }
    previousSourceRow = sourceRow;
    previousOut = line;
  }
}

}  // namespace platform
