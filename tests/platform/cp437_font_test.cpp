/*
 * Checks the code page 437 conversions against fixed pairs and whole strings, and the built-in
 * glyphs against an outside source. The 8x8 glyphs are compared byte for byte with the console
 * font file that FONT_8X9_PATH names, while the 8x16 ones are only checked for blank, full and
 * differing cells. The tests share no state and may run in any order.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/font.h"

namespace platform {
namespace {

TEST(Cp437, TableBothWays) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, 0x0000}, {0x01, 0x263A}, {0x18, 0x2191}, {0x19, 0x2193}, {0x1A, 0x2192},
      {0x1B, 0x2190}, {'A', 'A'},     {0x7F, 0x2302}, {0x81, 0x00FC}, {0x84, 0x00E4},
      {0x8E, 0x00C4}, {0x94, 0x00F6}, {0x99, 0x00D6}, {0x9A, 0x00DC}, {0xE1, 0x00DF},
      {0x82, 0x00E9}, {0xC4, 0x2500}, {0xDB, 0x2588}, {0xFF, 0x00A0},
  };
  for (const auto& [code, unicode] : cases) {
    EXPECT_EQ(UnicodeFromCp437(code), unicode) << int(code);
    // Control codes are checked towards Unicode only: 0x01 reads as U+263A, but on the way back
    // the control characters keep their own numbers.
    if (code >= 0x20) {
      EXPECT_EQ(Cp437FromUnicode(unicode), code) << int(code);
    }
  }
  // A full round trip shows that no two codes from 0x80 up share a character.
  for (int code = 0x80; code < 256; ++code) {
    EXPECT_EQ(Cp437FromUnicode(UnicodeFromCp437(static_cast<uint8_t>(code))), code);
  }
  EXPECT_EQ(Cp437FromUnicode(0x20AC), 0) << "the euro sign has no code";
  EXPECT_EQ(Cp437FromUnicode(U'\r'), 13) << "control codes stay themselves";
}

TEST(Cp437, ConvertsTextBothWays) {
  EXPECT_EQ(Cp437("Tschüß"), "Tsch\x81\xE1");
  EXPECT_EQ(Cp437("a€b"), "a?b");
  EXPECT_EQ(Cp437("x\xFFy"), "x?y") << "malformed UTF-8";
  EXPECT_EQ(Utf8FromCp437("Tsch\x81\xE1 \x18"), "Tschüß ↑");
}

// The glyph of code page 437 code `code` straight from the console font file: PSF1 with 256
// glyphs in code page order.
std::vector<uint8_t> GlyphFromFontFile(uint8_t code) {
  // gzopen reads compressed and plain files alike.
  gzFile file = gzopen(FONT_8X9_PATH, "rb");
  std::vector<uint8_t> data(4 + 256 * 9);
  const int got = gzread(file, data.data(), static_cast<unsigned>(data.size()));
  gzclose(file);
  EXPECT_EQ(got, static_cast<int>(data.size()));
  EXPECT_EQ(data[3], 9) << "9 rows per glyph";
  // Glyphs follow a 4-byte header, so 'A' (65) starts at 4 + 65 * 9 = 589; its ninth row is left
  // out.
  return {data.begin() + 4 + code * 9, data.begin() + 4 + code * 9 + 8};
}

TEST(Font, GraphicsGlyphsAreTheTopEightRowsOfTheConsoleFont) {
  for (uint8_t code : {uint8_t{'A'}, uint8_t{0x84}, uint8_t{0xE1}, uint8_t{0x18}}) {
    EXPECT_EQ(std::vector<uint8_t>(Glyph8x8(code), Glyph8x8(code) + 8), GlyphFromFontFile(code))
        << int(code);
  }
  // A sanity look at 'A': a bar across and two legs down.
  const uint8_t* a = Glyph8x8('A');
  EXPECT_NE(a[4], 0);
  // Passes only if row 1 has some pixel lit and its leftmost one dark.
  EXPECT_NE(a[1] & 0x80 ? 0 : a[1], 0);
}

TEST(Font, TextGlyphsDifferAndSpaceIsBlank) {
  for (int row = 0; row < 16; ++row) EXPECT_EQ(Glyph8x16(' ')[row], 0);
  EXPECT_NE(std::vector<uint8_t>(Glyph8x16('a'), Glyph8x16('a') + 16),
            std::vector<uint8_t>(Glyph8x16(0x84), Glyph8x16(0x84) + 16));
  int lit = 0;
  for (int row = 0; row < 16; ++row) lit += Glyph8x16(0xDB)[row] == 0xFF;
  EXPECT_EQ(lit, 16) << "the full block fills its cell";
}

}  // namespace
}  // namespace platform
