// The Quintolin program in its window.
#include "platform/backend.h"
#include "platform/recording_options.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"
#include "quintolin/pad_layout.h"
#include "quintolin/program.h"

int main(int argc, char** argv) {
  platform::InstallBackend(
      platform::MakeSdlBackend("Quintolin", "quintolin", quintolin::QuintolinPadLayout()));
  platform::TakeRecordingOptions(argc, argv, "quintolin");
  // Halt closes the window before the process ends.
  platform::Halt(quintolin::RunQuintolin());
}
