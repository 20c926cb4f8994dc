// Code page 437 glyph bitmaps, converted at build time from the system's console fonts.
#pragma once

#include <cstdint>

namespace platform {

// Row bytes, top row first, most significant bit = leftmost pixel.
const uint8_t* Glyph8x8(uint8_t cp437);   // 8 rows: graphics-screen text
const uint8_t* Glyph8x16(uint8_t cp437);  // 16 rows: the text screen

}  // namespace platform
