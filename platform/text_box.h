// The pixels under a text drawn on the graphics screen (8 rows of its width), kept to tell later
// whether the text still stands as it was drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/video.h"

namespace platform::detail {

// The C library's copy: one inlined where the width's bounds are known would be a string
// instruction, slow to start for a text's row of pixels.
[[gnu::noinline]] inline void CopyRow(uint8_t* to, const uint8_t* from, size_t width) {
  std::memcpy(to, from, width);
}

// `at` is the text's top-left pixel on the screen.
inline void KeepBox(const uint8_t* at, size_t width, std::vector<uint8_t>& box) {
  box.resize(8 * width);
  for (size_t row = 0; row < 8; ++row)
    CopyRow(box.data() + row * width, at + row * kScreenWidth, width);
}

inline bool BoxShows(const uint8_t* at, size_t width, const uint8_t* box) {
  for (size_t row = 0; row < 8; ++row) {
    if (std::memcmp(at + row * kScreenWidth, box + row * width, width) != 0) return false;
  }
  return true;
}

}  // namespace platform::detail
