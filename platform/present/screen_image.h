// The screen state turned into 0xAARRGGBB pixels. No SDL here: the window only copies these pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/present/layout.h"
#include "platform/video.h"

namespace platform {

constexpr int kTextImageWidth = kTextColumns * 8;  // 8 x 16 glyphs
constexpr int kTextImageHeight = kTextRows * 16;

// The pixel value a colour number shows as.
uint32_t ShownColour(int colour);
// Pixels of colour number 0 show `backgroundHue`.
void RenderGraphicsImage(const VideoState& video, int backgroundHue, std::vector<uint32_t>& image);
// Black background; blinking characters and the cursor show only while `blinkOn`.
void RenderTextImage(const VideoState& video, bool blinkOn, std::vector<uint32_t>& image);

// Everything that decides a text cell's pixels at one moment (glyph, colour, blink phase,
// cursor) in one number: cells that look alike are drawn alike.
uint32_t TextCellLook(const VideoState& video, int row, int column, bool blinkOn);
// Brings a text screen image up to date by drawing only the cells whose look differs from
// `looks` (one per cell; kept up to date; empty at first, so all cells are drawn). Returns the
// image rectangles drawn.
std::vector<ScreenRect> UpdateTextImage(const VideoState& video, bool blinkOn,
                                        std::vector<uint32_t>& looks, std::vector<uint32_t>& image);

}  // namespace platform
