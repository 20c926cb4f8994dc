/*
 * Words the message for a screen that would not open, naming the display found in the environment
 * if there is one.
 */
#include "platform/sdl/display_failure.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// The display SDL tries first: Wayland's when its variable is set, else X's.
std::string DisplayName() {
  // A variable set to nothing counts as unset, so an empty WAYLAND_DISPLAY falls through to
  // DISPLAY. DISPLAY=:0 gives ":0 (DISPLAY)".
  for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return std::string(value) + " (" + variable + ")";
  }
  return {};
}

}  // namespace

bool ReportDisplayFailure(const std::string& why) {
  const std::string display = DisplayName();
  if (display.empty()) {
    std::fprintf(stderr,
                 "cannot open the screen: no display is set (DISPLAY, WAYLAND_DISPLAY)%s%s\n",
                 why.empty() ? "" : ": ", why.c_str());
  } else {
    std::fprintf(stderr, "cannot open the screen on display %s: %s\n", display.c_str(),
                 why.empty() ? "it cannot be reached" : why.c_str());
  }
  std::fflush(stderr);
  return false;
}

}  // namespace platform
