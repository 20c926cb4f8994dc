// The screen state turned into 0xAARRGGBB pixels. No SDL here: the window only copies these pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/present/layout.h"
#include "platform/video.h"

namespace platform {

constexpr int kTextImageWidth = kTextColumns * 8;  // 8 x 16 glyphs
constexpr int kTextImageHeight = kTextRows * 16;

// How a pixel's four bytes lie in memory: 0xAARRGGBB as a number (a window's surfaces), or R,
// G, B, A in turn (a browser's canvas). Both keep alpha in the top byte of the number, so
// whatever only mixes the channels alike (the even scaling) takes either.
enum class PixelOrder { kArgb, kCanvasRgba };

// The pixel value a colour number shows as, 0xAARRGGBB.
uint32_t ShownColour(int colour);
// The same in `order`.
uint32_t ShownColour(int colour, PixelOrder order);
// The values of the 16 colour numbers in `order`; colour number 0 shows `hueOfZero`.
std::array<uint32_t, 16> ShownColours(PixelOrder order, int hueOfZero = 0);
// Pixels of colour number 0 show `backgroundHue`.
void RenderGraphicsImage(const VideoState& video, int backgroundHue, std::vector<uint32_t>& image);
// Black background; blinking characters and the cursor show only while `blinkOn`.
void RenderTextImage(const VideoState& video, bool blinkOn, std::vector<uint32_t>& image,
                     PixelOrder order = PixelOrder::kArgb);

// Everything that decides a text cell's pixels at one moment (glyph, colour, blink phase,
// cursor) in one number: cells that look alike are drawn alike.
uint32_t TextCellLook(const VideoState& video, int row, int column, bool blinkOn);
// Brings a text screen image up to date by drawing only the cells whose look differs from
// `looks` (one per cell; kept up to date; empty at first, so all cells are drawn). Returns the
// image rectangles drawn.
std::vector<ScreenRect> UpdateTextImage(const VideoState& video, bool blinkOn,
                                        std::vector<uint32_t>& looks, std::vector<uint32_t>& image,
                                        PixelOrder order = PixelOrder::kArgb);

}  // namespace platform
