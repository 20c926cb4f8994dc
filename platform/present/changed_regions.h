// Which parts of the screen image changed since the last frame: a blink repaints a few cells,
// not the whole window. No SDL here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/present/screen_image.h"

namespace platform {

// The image rectangles covered by the tiles flagged in `changed` (row-major, `tilesAcross` a
// row; tiles at the right and bottom edges end with the image). Flagged tiles next to each
// other in a tile row form one rectangle, which grows downwards over the tile rows below that
// are flagged in the same span.
std::vector<ScreenRect> RegionsOfTiles(const std::vector<uint8_t>& changed, int tilesAcross,
                                       int tileWidth, int tileHeight, int width, int height);

// The rectangles where `after` differs from `before` (both width x height), found in tiles of
// `tileWidth` x `tileHeight`. Images of different sizes differ everywhere.
std::vector<ScreenRect> ChangedRegions(const std::vector<uint32_t>& before,
                                       const std::vector<uint32_t>& after, int width, int height,
                                       int tileWidth, int tileHeight);
// The same for pictures of colour numbers, one byte a pixel.
std::vector<ScreenRect> ChangedRegions(const uint8_t* before, const uint8_t* after, int width,
                                       int height, int tileWidth, int tileHeight);

}  // namespace platform
