/*
 * Resamples an image into a target box from tables worked out beforehand. Configure fills one
 * table for columns and one for rows; each entry names the one or two source pixels behind an
 * output coordinate and their weight. TargetOf uses them to turn a source rectangle into the
 * output pixels it affects, and Scale computes output pixels, blending across first and then down.
 * Scale needs a Configure before it.
 */
#include "platform/present/even_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

constexpr int kWeightOne = 256;

// Blends the four bytes of a pixel separately, `weight` running from 0 (all `a`) to 256 (all `b`).
// Adding half of 256 rounds to nearest: 0 and 255 at weight 128 give (32640 + 128) / 256 = 128.
uint32_t Mix(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  uint32_t mixed = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    const int c = (ca * (kWeightOne - weight) + cb * weight + kWeightOne / 2) / kWeightOne;
    mixed |= static_cast<uint32_t>(c) << shift;
  }
  return mixed;
}

}  // namespace

// Each output pixel samples the enlarged picture (factor x source, nearest pixels) at its centre
// with linear filtering, the picture's edge pixels repeated beyond it.
void EvenScaler::Build(Axis& axis, int sourceLength, int factor, int targetLength) {
  axis.samples.resize(static_cast<size_t>(std::max(targetLength, 0)));
  const int enlarged = sourceLength * factor;
  for (int t = 0; t < targetLength; ++t) {
    // With 2 source pixels, factor 2 and 3 outputs, t = 1 lands at 1.5 * 4 / 3 - 0.5 = 1.5,
    // halfway between enlarged pixels 1 and 2. These belong to source pixels 0 and 1, so the
    // weight is 128.
    const double at = (t + 0.5) * enlarged / targetLength - 0.5;
    const double floor = std::floor(at);
    const int first = std::clamp(static_cast<int>(floor), 0, enlarged - 1);
    const int second = std::clamp(static_cast<int>(floor) + 1, 0, enlarged - 1);
    Sample& sample = axis.samples[static_cast<size_t>(t)];
    sample.first = first / factor;
    sample.second = second / factor;
    sample.weight = sample.first == sample.second
                        ? 0
                        : static_cast<int>(std::lround((at - floor) * kWeightOne));
    // A weight rounded up to 256 means the second pixel alone. Naming it twice keeps the unused
    // pixel out of firstUser, as the next line does for weight 0.
    if (sample.weight == kWeightOne) sample = {sample.second, sample.second, 0};
    if (sample.weight == 0) sample.second = sample.first;
  }
  axis.firstUser.assign(static_cast<size_t>(sourceLength) + 1, targetLength);
  for (int t = targetLength - 1; t >= 0; --t) {
    const Sample& sample = axis.samples[static_cast<size_t>(t)];
    axis.firstUser[static_cast<size_t>(sample.first)] = t;
    axis.firstUser[static_cast<size_t>(sample.second)] =
        std::min(axis.firstUser[static_cast<size_t>(sample.second)], t);
  }
  // A source coordinate no output uses takes the first user of the next one, so the table never
  // decreases.
  for (int s = sourceLength - 1; s >= 0; --s) {
    axis.firstUser[static_cast<size_t>(s)] = std::min(axis.firstUser[static_cast<size_t>(s)],
                                                      axis.firstUser[static_cast<size_t>(s) + 1]);
  }
}

void EvenScaler::Configure(int sourceWidth, int sourceHeight, const PictureLayout& layout) {
  if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ && layout.factorX == factorX_ &&
      layout.factorY == factorY_ && layout.box.x == target_.x && layout.box.y == target_.y &&
      layout.box.width == target_.width && layout.box.height == target_.height) {
    return;
  }
  sourceWidth_ = std::max(sourceWidth, 1);
  sourceHeight_ = std::max(sourceHeight, 1);
  factorX_ = std::max(layout.factorX, 1);
  factorY_ = std::max(layout.factorY, 1);
  target_ = layout.box;
  target_.width = std::max(target_.width, 0);
  target_.height = std::max(target_.height, 0);
  Build(columns_, sourceWidth_, factorX_, target_.width);
  Build(rows_, sourceHeight_, factorY_, target_.height);
}

// The output coordinates that use any source coordinate in [sourceFirst, sourceEnd), as x and
// width of the result.
ScreenRect EvenScaler::Span(const Axis& axis, int sourceFirst, int sourceEnd, int sourceLength) {
  const int first = std::clamp(sourceFirst, 0, sourceLength);
  const int end = std::clamp(sourceEnd, 0, sourceLength);
  if (end <= first) return {};
  const int from = axis.firstUser[static_cast<size_t>(first)];
  int to = from;
  const int length = static_cast<int>(axis.samples.size());
  // `first` never goes down along the axis, so the walk can stop at the first sample at or past
  // the end.
  while (to < length) {
    const Sample& sample = axis.samples[static_cast<size_t>(to)];
    if (sample.first >= end) break;
    ++to;
  }
  return {from, 0, to - from, 0};
}

ScreenRect EvenScaler::TargetOf(ScreenRect source) const {
  const ScreenRect across = Span(columns_, source.x, source.x + source.width, sourceWidth_);
  const ScreenRect down = Span(rows_, source.y, source.y + source.height, sourceHeight_);
  if (across.width <= 0 || down.width <= 0) return {};
  return {target_.x + across.x, target_.y + down.x, across.width, down.width};
}

// `part` must lie inside the target, as its offsets index the tables unchecked, and the image's
// rows must follow each other without padding. Calls on one object share the scratch rows, so two
// must not run at once.
void EvenScaler::Scale(const uint32_t* image, ScreenRect part, uint32_t* out, int outPitch) const {
  const int x0 = part.x - target_.x;
  const int y0 = part.y - target_.y;
  const size_t width = static_cast<size_t>(part.width);
  rowA_.resize(width);
  rowB_.resize(width);
  const Sample* columns = &columns_.samples[static_cast<size_t>(x0)];
  // Starting at -1 makes each call filter its rows anew, as the image may have changed since the
  // last one.
  int filteredA = -1;  // the source rows rowA_ and rowB_ hold, filtered across
  int filteredB = -1;
  const auto filterAcross = [&](int sourceRow, std::vector<uint32_t>& row) {
    const uint32_t* source = image + static_cast<ptrdiff_t>(sourceRow) * sourceWidth_;
    for (size_t i = 0; i < width; ++i) {
      row[i] = Mix(source[columns[i].first], source[columns[i].second], columns[i].weight);
    }
  };
  for (int row = 0; row < part.height; ++row) {
    const Sample& down = rows_.samples[static_cast<size_t>(y0 + row)];
    // The lower row of one pair often becomes the upper row of the next: going from rows 0 and 1
    // to rows 1 and 2, the swap keeps row 1 and only row 2 is filtered.
    if (down.first == filteredB && down.first != filteredA) {
      std::swap(rowA_, rowB_);
      std::swap(filteredA, filteredB);
    }
    if (down.first != filteredA) {
      filterAcross(down.first, rowA_);
      filteredA = down.first;
    }
    uint32_t* line = out + static_cast<ptrdiff_t>(row) * outPitch;
    if (down.weight == 0) {
      std::memcpy(line, rowA_.data(), width * sizeof(uint32_t));
      continue;
    }
    if (down.second != filteredB) {
      filterAcross(down.second, rowB_);
      filteredB = down.second;
    }
    for (size_t i = 0; i < width; ++i) line[i] = Mix(rowA_[i], rowB_[i], down.weight);
  }
}

}  // namespace platform
