/*
 * Compares two images tile by tile and joins the tiles that differ into rectangles. Both
 * ChangedRegions forms settle the sizes first, then share one template that fills a row-major
 * array of tile flags; RegionsOfTiles turns those flags into rectangles clipped to the image.
 * Nothing is kept between calls, so the caller holds the earlier image.
 */
#include "platform/present/changed_regions.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::vector<ScreenRect> RegionsOfTiles(const std::vector<uint8_t>& changed, int tilesAcross,
                                       int tileWidth, int tileHeight, int width, int height) {
  const int tilesDown = tilesAcross > 0 ? static_cast<int>(changed.size()) / tilesAcross : 0;
  std::vector<ScreenRect> regions;
  // Both lists hold indices, not pointers, since push_back may move the regions.
  std::vector<size_t> endingAbove;  // regions whose bottom is the top of this tile row
  std::vector<size_t> endingHere;
  for (int tileY = 0; tileY < tilesDown; ++tileY) {
    endingHere.clear();
    const uint8_t* tileRow = &changed[static_cast<size_t>(tileY) * tilesAcross];
    const int y = tileY * tileHeight;
    const int rows = std::min(tileHeight, height - y);
    for (int tile = 0; tile < tilesAcross;) {
      if (tileRow[tile] == 0) {
        ++tile;
        continue;
      }
      const int first = tile;
      while (tile < tilesAcross && tileRow[tile] != 0) ++tile;
      const int x = first * tileWidth;
      // The last tile may reach past the image: with width 20 and tiles of 8, a run over tiles 1
      // and 2 starts at 8 and is cut from 24 to 20, leaving 12 columns.
      const int columns = std::min(tile * tileWidth, width) - x;
      // Only a run with the same start and width extends the rectangle above, so no rectangle
      // covers an unflagged tile.
      const auto above = std::find_if(endingAbove.begin(), endingAbove.end(), [&](size_t i) {
        return regions[i].x == x && regions[i].width == columns;
      });
      if (above != endingAbove.end()) {
        regions[*above].height += rows;
        endingHere.push_back(*above);
      } else {
        regions.push_back({x, y, columns, rows});
        endingHere.push_back(regions.size() - 1);
      }
    }
    // A row without flagged tiles hands on an empty list, so no rectangle grows across a gap.
    std::swap(endingAbove, endingHere);
  }
  return regions;
}

namespace {

template <typename Pixel>
std::vector<ScreenRect> ChangedTiles(const Pixel* before, const Pixel* after, int width, int height,
                                     int tileWidth, int tileHeight) {
  const int tilesAcross = (width + tileWidth - 1) / tileWidth;
  const int tilesDown = (height + tileHeight - 1) / tileHeight;
  std::vector<uint8_t> changed(static_cast<size_t>(tilesAcross) * tilesDown, 0);
  for (int y = 0; y < height; ++y) {
    const Pixel* old = before + static_cast<size_t>(y) * width;
    const Pixel* now = after + static_cast<size_t>(y) * width;
    if (std::memcmp(old, now, static_cast<size_t>(width) * sizeof(Pixel)) == 0) continue;
    uint8_t* tileRow = &changed[static_cast<size_t>(y / tileHeight) * tilesAcross];
    for (int tile = 0; tile < tilesAcross; ++tile) {
      if (tileRow[tile] != 0) continue;
      const int x = tile * tileWidth;
      const size_t bytes = static_cast<size_t>(std::min(tileWidth, width - x)) * sizeof(Pixel);
      if (std::memcmp(old + x, now + x, bytes) != 0) tileRow[tile] = 1;
    }
  }
  return RegionsOfTiles(changed, tilesAcross, tileWidth, tileHeight, width, height);
}

}  // namespace

std::vector<ScreenRect> ChangedRegions(const std::vector<uint32_t>& before,
                                       const std::vector<uint32_t>& after, int width, int height,
                                       int tileWidth, int tileHeight) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width <= 0 || height <= 0 || after.size() != pixels) return {};
  // Without an earlier image of the right size, such as an empty vector, everything counts as
  // changed.
  if (before.size() != pixels) return {{0, 0, width, height}};
  return ChangedTiles(before.data(), after.data(), width, height, tileWidth, tileHeight);
}

// Both pointers must cover width x height bytes; unlike the vectors, they carry no size to check.
std::vector<ScreenRect> ChangedRegions(const uint8_t* before, const uint8_t* after, int width,
                                       int height, int tileWidth, int tileHeight) {
  if (width <= 0 || height <= 0) return {};
  return ChangedTiles(before, after, width, height, tileWidth, tileHeight);
}

}  // namespace platform
