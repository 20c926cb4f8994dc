#include "platform/backend.h"

#include "platform/headless/headless.h"
#include "platform/platform_state.h"

namespace platform {
namespace {

std::unique_ptr<Backend>& InstalledBackend() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

}  // namespace

void InstallBackend(std::unique_ptr<Backend> backend) {
  InstalledBackend() = std::move(backend);
}

Backend& CurrentBackend() {
  std::unique_ptr<Backend>& backend = InstalledBackend();
  if (!backend) backend = std::make_unique<HeadlessBackend>(HeadlessOptions{});
  return *backend;
}

void ResetPlatformState() {
  detail::ResetGraphicsState();
  detail::ResetTextState();
  detail::ResetFileState();
  detail::ResetHeapState();
  detail::ResetRandomState();
  detail::SetStdoutEcho(false);
}

}  // namespace platform
