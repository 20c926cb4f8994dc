#include "platform/video.h"

#include <algorithm>

namespace platform {

namespace detail {
constinit VideoState videoState;
}  // namespace detail

// The standard 16-colour palette of the PC's VGA text and graphics modes.
const std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

bool TextScreenBlinks(const VideoState& video) {
  if (video.cursorVisible) return true;
  return std::any_of(video.text.begin(), video.text.end(),
                     [](const TextCell& cell) { return (cell.attribute & 0x80) != 0; });
}

}  // namespace platform
