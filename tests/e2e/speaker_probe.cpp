// Plays known tones with known waits in an SDL window, for tests that record the sound
// device's output. Says "ready" when it waits for a key; each tone it plays is printed as
// "tone HERTZ WAIT MEASURED": its pitch, the wait asked for and the time that actually passed
// until the next change (a loaded machine may oversleep). Keys:
//   a  a drop, a settling tone and a cleared row, as a game plays them after a silence
//   b  one 9 ms tone
//   q  quit
// Every part ends with more than two seconds of silence, after which the device is closed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

class Player {
 public:
  void Tone(uint16_t hertz, uint16_t milliseconds) {
    Finish();
    Sound(hertz);
    started_ = Clock::now();
    hertz_ = hertz;
    wait_ = milliseconds;
    Delay(milliseconds);
  }
  void Stop() {
    Finish();
    NoSound();
  }
  void Pause(uint16_t milliseconds) {
    Stop();
    Delay(milliseconds);
  }

 private:
  // Reports the tone that sounded until now.
  void Finish() {
    if (hertz_ == 0) return;
    const double measured =
        std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    std::printf("tone %d %d %.3f\n", hertz_, wait_, measured);
    hertz_ = 0;
  }

  Clock::time_point started_;
  uint16_t hertz_ = 0;
  uint16_t wait_ = 0;
};

// Pitches with whole periods at 48 kHz, far enough apart to tell where one ends.
void Steps(Player& player, int count, uint16_t milliseconds) {
  for (int i = 0; i < count; ++i) player.Tone(i % 2 == 0 ? 2400 : 1600, milliseconds);
}

void Done() {
  std::puts("played");
  std::fflush(stdout);
}

}  // namespace

int main() {
  InstallBackend(MakeSdlBackend("speaker_probe"));
  int driver = kDetect;
  int mode = 0;
  InitGraph(driver, mode, "");
  Delay(100);
  std::puts("ready");
  std::fflush(stdout);
  Player player;
  while (true) {
    switch (ReadKey()) {
      case 'a':
        Steps(player, 6, 9);
        player.Pause(50);
        player.Tone(1200, 18);
        player.Pause(300);
        player.Tone(2000, 85);
        Steps(player, 121, 10);
        player.Pause(2600);
        Done();
        break;
      case 'b':
        player.Tone(2400, 9);
        player.Pause(2600);
        Done();
        break;
      case 'q':
        CloseGraph();
        Halt(0);
      default:
        break;
    }
  }
}
