#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/platform_state.h"
#include "platform/recording.h"
#include "platform/screen_texts.h"

namespace platform {
namespace {

std::unique_ptr<Backend>& InstalledBackend() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

}  // namespace

namespace detail {

constinit Backend* installedBackend = nullptr;

// A missing backend is a fault of the program, not of its input: a silent stand-in would let
// a game run without a window, or a test against a screen it never set up.
void NoBackendInstalled() {
  std::fputs(
      "no platform backend installed: InstallBackend must come before the first platform "
      "call\n",
      stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail

void InstallBackend(std::unique_ptr<Backend> backend) {
  InstalledBackend() = std::move(backend);
  detail::installedBackend = InstalledBackend().get();
  detail::ResetLoop();
}

void ResetPlatformState() {
  detail::ResetGraphicsState();
  detail::ResetTextState();
  detail::ResetFileState();
  detail::ResetHeapState();
  detail::ResetRandomState();
  detail::ResetScreenTimeline();
  detail::ResetLoop();
  detail::ForgetScreenTexts();
  detail::SetStdoutEcho(false);
  detail::ResetRecordingState();
}

}  // namespace platform
