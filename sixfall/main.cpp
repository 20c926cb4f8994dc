// The Sixfall program in its window.
#include "falling/pad_layout.h"
#include "platform/backend.h"
#include "platform/recording_options.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"
#include "sixfall/program.h"

int main(int argc, char** argv) {
  platform::InstallBackend(
      platform::MakeSdlBackend("Sixfall", "sixfall", falling::FallingPadLayout()));
  platform::TakeRecordingOptions(argc, argv, "sixfall");
  // Halt closes the window and stops the tone before the process ends.
  platform::Halt(sixfall::RunSixfall());
}
