// What Emscripten's C library declares but does not provide. getrandom serves the record files'
// names for their replacements; the browser's random source stands behind getentropy.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
// Its header wants size_t declared first.
#include <sys/random.h>

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned /*flags*/) {
  constexpr size_t kMostPerCall = 256;  // getentropy's limit
  auto* bytes = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < length) {
    const size_t part = std::min(kMostPerCall, length - done);
    if (getentropy(bytes + done, part) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += part;
  }
  return static_cast<ssize_t>(done);
}
