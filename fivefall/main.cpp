// The Fivefall program in its window.
#include "falling/pad_layout.h"
#include "fivefall/program.h"
#include "platform/backend.h"
#include "platform/recording_options.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  platform::InstallBackend(
      platform::MakeSdlBackend("Fivefall", "fivefall", falling::FallingPadLayout("ftast")));
  platform::TakeRecordingOptions(argc, argv, "fivefall");
  // Halt closes the window and stops the tone before the process ends.
  platform::Halt(fivefall::RunFivefall());
}
