// The parts of a path the files and the recordings need, as std::filesystem::path gives them,
// without that library: the browser's build would carry all of it for these few.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// All before the file's name without the '/'s that end it: "" for a bare name, "/" for a file
// in the root.
inline std::string_view ParentPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  const size_t end = path.find_last_not_of('/', slash);
  return end == std::string_view::npos ? path.substr(0, 1) : path.substr(0, end + 1);
}

// The name after the last '/': "" when the path ends with one.
inline std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether two paths are the same as written, a run of '/' counting as one.
inline bool SamePathAsWritten(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] != b[j]) return false;
    const bool slash = a[i] == '/';
    ++i;
    ++j;
    if (slash) {
      while (i < a.size() && a[i] == '/') ++i;
      while (j < b.size() && b[j] == '/') ++j;
    }
  }
  return i == a.size() && j == b.size();
}

}  // namespace platform
