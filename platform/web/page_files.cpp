#include "platform/web/page_files.h"

#include <emscripten.h>

#include <string>

namespace platform {
namespace {

// "name:bytes" for each file, separated by blanks, as the page reads it. Never destroyed: the
// page asks for it after the program has ended too, when static objects are gone.
std::string& PageFiles() {
  static auto* files = new std::string;
  return *files;
}

}  // namespace

void SetPageFiles(std::initializer_list<PageFile> files) {
  std::string& pageFiles = PageFiles();
  pageFiles.clear();
  for (const PageFile& file : files) {
    std::string_view name = file.openedAs;
    if (name.starts_with('\\')) name.remove_prefix(1);  // the current directory's root
    if (!pageFiles.empty()) pageFiles += ' ';
    pageFiles.append(name).append(":").append(std::to_string(file.bytes));
  }
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE const char* WebOwnFiles() {
  return platform::PageFiles().c_str();
}
