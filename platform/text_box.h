// The pixels under a text drawn on the graphics screen (8 rows of its width), kept to tell later
// whether the text still stands as it was drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/video.h"

namespace platform::detail {

// `at` is the text's top-left pixel on the screen.
inline void KeepBox(const uint8_t* at, size_t width, std::vector<uint8_t>& box) {
  box.resize(8 * width);
  for (size_t row = 0; row < 8; ++row) {
    std::memcpy(box.data() + row * width, at + row * kScreenWidth, width);
  }
}

inline bool BoxShows(const uint8_t* at, size_t width, const uint8_t* box) {
  for (size_t row = 0; row < 8; ++row) {
    if (std::memcmp(at + row * kScreenWidth, box + row * width, width) != 0) return false;
  }
  return true;
}

}  // namespace platform::detail
