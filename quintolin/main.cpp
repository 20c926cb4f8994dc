// The Quintolin program in its window.
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"
#include "quintolin/program.h"

int main() {
  platform::InstallBackend(platform::MakeSdlBackend("Quintolin", "quintolin"));
  // Halt closes the window before the process ends.
  platform::Halt(quintolin::RunQuintolin());
}
