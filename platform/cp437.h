// Code page 437, the character set of every screen text and data file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

char32_t UnicodeFromCp437(uint8_t code);
// 0 when the character has no code page 437 form.
uint8_t Cp437FromUnicode(char32_t character);
// Converts UTF-8 source text (the games' literals) to code page 437; characters without a
// code page 437 form become '?'.
std::string Cp437(std::string_view utf8);
std::string Utf8FromCp437(std::string_view cp437);

}  // namespace platform
