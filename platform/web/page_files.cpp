#include "platform/web/page_files.h"

#include <emscripten.h>

#include <string>

namespace platform {
namespace {

// "name:bytes" for each file, separated by blanks, as the page reads it.
std::string gPageFiles;

}  // namespace

void SetPageFiles(std::initializer_list<PageFile> files) {
  gPageFiles.clear();
  for (const PageFile& file : files) {
    std::string_view name = file.openedAs;
    if (name.starts_with('\\')) name.remove_prefix(1);  // the current directory's root
    if (!gPageFiles.empty()) gPageFiles += ' ';
    gPageFiles.append(name).append(":").append(std::to_string(file.bytes));
  }
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE const char* WebOwnFiles() {
  return platform::gPageFiles.c_str();
}
