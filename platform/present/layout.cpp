#include "platform/present/layout.h"

#include <algorithm>

#include "platform/graph.h"

namespace platform {

ScreenRect Letterbox(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {};
  int width = std::min(outputWidth, outputHeight * 4 / 3);
  int height = width * 3 / 4;
  width = std::max(width, 1);
  height = std::max(height, 1);
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

PictureLayout LayOutPicture(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight,
                            Scaling scaling) {
  PictureLayout layout;
  if (outputWidth <= 0 || outputHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
    return layout;
  }
  // Whole factors need room for the screen at least once: a smaller output shrinks it evenly.
  if (outputWidth < kScreenWidth || outputHeight < kScreenHeight) scaling = Scaling::kEven;
  if (scaling == Scaling::kEven) {
    layout.box = Letterbox(outputWidth, outputHeight);
    // The smallest whole factor that reaches the box, so that the filtering only shrinks: each
    // output pixel then straddles at most one edge between two screen pixels.
    layout.factorX = std::max(1, (layout.box.width + sourceWidth - 1) / sourceWidth);
    layout.factorY = std::max(1, (layout.box.height + sourceHeight - 1) / sourceHeight);
    return layout;
  }
  // The 4:3 box of the largest whole factor of the graphics screen; a text screen is enlarged
  // as far as whole factors take it inside that box.
  const int factor = WindowScaleFor(outputWidth, outputHeight);
  const int boxWidth = kScreenWidth * factor;
  const int boxHeight = kScreenHeight * factor;
  layout.factorX = std::max(1, boxWidth / sourceWidth);
  layout.factorY = std::max(1, boxHeight / sourceHeight);
  const int width = sourceWidth * layout.factorX;
  const int height = sourceHeight * layout.factorY;
  layout.box = {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
  return layout;
}

int WindowScaleFor(int usableWidth, int usableHeight) {
  return std::max(1, std::min(usableWidth / kScreenWidth, usableHeight / kScreenHeight));
}

}  // namespace platform
