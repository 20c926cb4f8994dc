// Whole files read and written in one call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

// Empty when the file is missing.
inline std::string ReadText(const std::filesystem::path& path) {
  // A file that did not open yields no characters, hence the empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string text = ReadText(path);
  // Converting each char to uint8_t keeps the byte value even where char is signed: 0x94 stays
  // 0x94.
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // caller goes on.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test_support
