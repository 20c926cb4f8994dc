// Code page 437, the character set of every screen text and data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
// The character that starts at `index` in UTF-8 `text`; `index` moves past it. A malformed
// sequence gives nothing and `index` still moves on, so a loop always ends.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& index);

}  // namespace platform
