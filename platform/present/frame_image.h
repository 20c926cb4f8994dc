// The picture of one frame as 0xAARRGGBB pixels, kept from frame to frame so that only what
// changed is converted and sent on. No SDL here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/present/layout.h"
#include "platform/video.h"

namespace platform {

class FrameImage {
 public:
  // Brings the picture up to the screen state, for a graphics frame whose colour number 0 shows
  // `backgroundHue` or a text frame in the blink phase `blinkOn`. Returns the image rectangles
  // that changed since the last update: all of it after a change of mode or an Invalidate.
  std::vector<ScreenRect> Update(const VideoState& video, int backgroundHue, bool blinkOn);
  // The next update gives the whole picture.
  void Invalidate() { valid_ = false; }

  const uint32_t* Pixels() const { return pixels_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }  // 480 for graphics, 400 for the text screen
  ScreenMode Mode() const { return mode_; }

 private:
  std::vector<ScreenRect> UpdateGraphics(const VideoState& video, int backgroundHue);

  bool valid_ = false;
  ScreenMode mode_ = ScreenMode::kText;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> shownColours_;  // graphics: the colour numbers `pixels_` shows
  int shownHue_ = -1;
  std::vector<uint32_t> textLooks_;  // text: what each cell of `pixels_` shows
};

}  // namespace platform
