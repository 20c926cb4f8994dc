// The Fivefall program in its window.
#include "fivefall/program.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"

int main() {
  platform::InstallBackend(platform::MakeSdlBackend("Fivefall", "fivefall"));
  // Halt closes the window and stops the tone before the process ends.
  platform::Halt(fivefall::RunFivefall());
}
