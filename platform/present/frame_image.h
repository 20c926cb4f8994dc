// The picture of one frame as pixels, kept from frame to frame so that only what changed is
// converted and sent on. No SDL here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/present/layout.h"
#include "platform/present/screen_image.h"
#include "platform/video.h"

namespace platform {

class FrameImage {
 public:
  // Pixels in `order`: the one the output takes, so that they go there as they are.
  explicit FrameImage(PixelOrder order = PixelOrder::kArgb) : order_(order) {}

  // Brings the picture up to the screen state, for a graphics frame whose colour number 0 shows
  // `backgroundHue` or a text frame in the blink phase `blinkOn`. Returns the image rectangles
  // that changed since the last update: all of it after a change of mode or an Invalidate.
  std::vector<ScreenRect> Update(const VideoState& video, int backgroundHue, bool blinkOn);
  // The next update gives the whole picture.
  void Invalidate() { valid_ = false; }

  const uint32_t* Pixels() const {
    return mode_ == ScreenMode::kGraphics ? graphicsPixels_.get() : textPixels_.data();
  }
  int Width() const { return width_; }
  int Height() const { return height_; }  // 480 for graphics, 400 for the text screen
  ScreenMode Mode() const { return mode_; }
  PixelOrder Order() const { return order_; }

 private:
  std::vector<ScreenRect> UpdateGraphics(const VideoState& video, int backgroundHue);
  // Converts the pixels of `rect`, and notes the colour numbers they show.
  void ConvertGraphics(const VideoState& video, const ScreenRect& rect);

  PixelOrder order_;
  bool valid_ = false;
  ScreenMode mode_ = ScreenMode::kText;
  int width_ = 0;
  int height_ = 0;
  // Graphics: the pixels and the colour numbers they show, each written once for a whole
  // picture (not set when made: the first frame runs in the browser's quick first compilation
  // of the code, where a pass over them costs milliseconds).
  std::unique_ptr<uint32_t[]> graphicsPixels_;
  std::unique_ptr<uint8_t[]> shownColours_;
  std::array<uint32_t, 16> colours_{};  // of the colour numbers, for the hue shown
  int shownHue_ = -1;
  std::vector<uint32_t> textPixels_;
  std::vector<uint32_t> textLooks_;  // text: what each cell of the text pixels shows
};

}  // namespace platform
