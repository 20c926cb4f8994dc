#include "platform/pad_layout.h"

#include <fstream>
#include <string>

namespace platform {

std::vector<uint8_t> PadCodes(const PadLayout& layout, PadButton button) {
  const auto index = static_cast<size_t>(button);
  uint8_t code = layout.codes[index];
  const int byte = layout.keyFileByte[index];
  if (byte >= 0 && !layout.keyFile.empty()) {
    // Read at every press: the player may have chosen new keys since.
    std::ifstream file{std::string(layout.keyFile), std::ios::binary};
    std::string record(layout.keyFileBytes, '\0');
    if (file.read(record.data(), static_cast<std::streamsize>(record.size())) &&
        static_cast<size_t>(byte) < record.size()) {
      code = static_cast<uint8_t>(record[static_cast<size_t>(byte)]);
    }
  }
  if (code == 0) return {};  // a hand-edited key file's 0 is no key the program can tell
  return {code};
}

}  // namespace platform
