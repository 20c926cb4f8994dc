// Opens the graphics window as the games do and prints every code ReadKey gives, one per line,
// until Esc. "ready" comes first, once the window can take keys.
#include <cstdint>
#include <cstdio>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"

int main() {
  using namespace platform;
  InstallBackend(MakeSdlBackend("key_codes_probe"));
  int driver = kDetect;
  int mode = 0;
  InitGraph(driver, mode, "");
  SetColor(15);
  OutTextXY(8, 8, "Tasten");  // a first frame, so the window is shown
  std::puts("ready");
  std::fflush(stdout);
  while (true) {
    const uint8_t code = ReadKey();
    std::printf("%d\n", code);
    std::fflush(stdout);
    // The scan code after a 0 is no Esc, even when it is 27 (Alt+]).
    if (code == 0) {
      std::printf("%d\n", ReadKey());
      std::fflush(stdout);
    } else if (code == 27) {
      break;
    }
  }
  CloseGraph();
  Halt(0);
}
