/*
 * Turns the screen state into 32-bit pixels, for graphics by looking up each colour number and for
 * text by drawing cells. The colour table is built first, already in the output's byte order, so
 * the drawing loops only copy values from it. Text goes through a packed number per cell, its
 * look, which both the full and the incremental path draw from. The incremental path compares
 * fresh looks with those the caller kept, redraws the cells that differ and reports their
 * rectangles. The caller owns the looks and the image and must pass the same pair each time.
 */
#include "platform/present/screen_image.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/present/changed_regions.h"

namespace platform {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kCursorFirstRow = 14;  // an underline in the cell's last two rows
// The flags sit above the character in bits 0 to 7 and the colour in bits 8 to 11, so no part of a
// look overlaps another.
constexpr uint32_t kLookGlyphShown = 1u << 12;
constexpr uint32_t kLookCursor = 1u << 13;

// Paints the whole cell: black, then the glyph and the cursor of `look`.
void DrawTextCell(uint32_t look, int row, int column, const std::array<uint32_t, 16>& colours,
                  std::vector<uint32_t>& image) {
  const uint32_t background = colours[0];
  const uint32_t foreground = colours[(look >> 8) & 0x0F];
  const uint8_t* glyph = Glyph8x16(static_cast<uint8_t>(look & 0xFF));
  const bool glyphShown = (look & kLookGlyphShown) != 0;
  const bool cursorHere = (look & kLookCursor) != 0;
  for (int y = 0; y < kGlyphHeight; ++y) {
    uint8_t bits = glyphShown ? glyph[y] : 0;
    if (cursorHere && y >= kCursorFirstRow) bits = 0xFF;
    // The image must already have its full size, as nothing is checked here. Row 1, column 2
    // starts at pixel 16 * 640 + 16 = 10256.
    uint32_t* out = &image[static_cast<size_t>((row * kGlyphHeight + y) * kTextImageWidth +
                                               column * kGlyphWidth)];
    // The top bit of a glyph byte is the leftmost pixel.
    for (int x = 0; x < kGlyphWidth; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
  }
}

}  // namespace

uint32_t ShownColour(int colour) {
  // The mask keeps the index inside the 16 entries: 17 shows as 1.
  return kOpaque | kPalette[static_cast<size_t>(colour & 0x0F)];
}

uint32_t ShownColour(int colour, PixelOrder order) {
  const uint32_t argb = ShownColour(colour);
  // Otherwise red and blue change places while alpha and green stay: 0xFFAA5500 becomes
  // 0xFF0055AA.
  if (order == PixelOrder::kArgb) return argb;
  // R, G, B, A in memory is 0xAABBGGRR as a little-endian number.
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

std::array<uint32_t, 16> ShownColours(PixelOrder order, int hueOfZero) {
  std::array<uint32_t, 16> colours{};
  for (int c = 0; c < 16; ++c) colours[static_cast<size_t>(c)] = ShownColour(c, order);
  colours[0] = ShownColour(hueOfZero, order);
  return colours;
}

void RenderGraphicsImage(const VideoState& video, int backgroundHue, std::vector<uint32_t>& image) {
  image.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  const std::array<uint32_t, 16> colours = ShownColours(PixelOrder::kArgb, backgroundHue);
  for (size_t i = 0; i < image.size(); ++i) image[i] = colours[video.pixels[i] & 0x0F];
}

uint32_t TextCellLook(const VideoState& video, int row, int column, bool blinkOn) {
  const TextCell& cell = video.text[static_cast<size_t>(row * kTextColumns + column)];
  // The cursor position counts from 1, row and column from 0.
  const bool cursorHere = video.cursorVisible && blinkOn && video.cursorRow == row + 1 &&
                          video.cursorColumn == column + 1;
  // Attribute bit 7 marks a blinking character, hidden in the off phase.
  const bool glyphShown = (cell.attribute & 0x80) == 0 || blinkOn;
  if (!glyphShown && !cursorHere) return 0;  // black, whatever the cell holds
  return uint32_t{cell.character} | uint32_t{cell.attribute & 0x0Fu} << 8 |
         (glyphShown ? kLookGlyphShown : 0) | (cursorHere ? kLookCursor : 0);
}

void RenderTextImage(const VideoState& video, bool blinkOn, std::vector<uint32_t>& image,
                     PixelOrder order) {
  const std::array<uint32_t, 16> colours = ShownColours(order);
  // This fill is what lets the loop skip cells whose look is 0.
  image.assign(static_cast<size_t>(kTextImageWidth) * kTextImageHeight, colours[0]);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const uint32_t look = TextCellLook(video, row, column, blinkOn);
      if (look != 0) DrawTextCell(look, row, column, colours, image);
    }
  }
}

std::vector<ScreenRect> UpdateTextImage(const VideoState& video, bool blinkOn,
                                        std::vector<uint32_t>& looks, std::vector<uint32_t>& image,
                                        PixelOrder order) {
  constexpr size_t kCells = static_cast<size_t>(kTextColumns) * kTextRows;
  // Looks of the wrong size say nothing about the image, so everything is drawn afresh. A change
  // of `order` alone is not noticed here, since looks hold colour numbers: clear `looks` to force
  // a full redraw.
  if (looks.size() != kCells ||
      image.size() != static_cast<size_t>(kTextImageWidth) * kTextImageHeight) {
    RenderTextImage(video, blinkOn, image, order);
    looks.resize(kCells);
    for (int row = 0; row < kTextRows; ++row) {
      for (int column = 0; column < kTextColumns; ++column) {
        looks[static_cast<size_t>(row * kTextColumns + column)] =
            TextCellLook(video, row, column, blinkOn);
      }
    }
    return {{0, 0, kTextImageWidth, kTextImageHeight}};
  }
  const std::array<uint32_t, 16> colours = ShownColours(order);
  std::vector<uint8_t> changed(kCells, 0);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const size_t index = static_cast<size_t>(row * kTextColumns + column);
      const uint32_t look = TextCellLook(video, row, column, blinkOn);
      if (look == looks[index]) continue;
      looks[index] = look;
      changed[index] = 1;
      // A look of 0 is drawn too, unlike in a full render, because the cell's old glyph or cursor
      // must be blacked out.
      DrawTextCell(look, row, column, colours, image);
    }
  }
  return RegionsOfTiles(changed, kTextColumns, kGlyphWidth, kGlyphHeight, kTextImageWidth,
                        kTextImageHeight);
}

}  // namespace platform
