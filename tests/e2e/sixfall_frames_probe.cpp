// Sixfall in its window, writing for every graphics frame the window shows how many pixels inside
// the well are lit, one number per line, to the file named by the first argument. A frame caught
// between erasing the falling piece and drawing it again shows fewer than the frame before.
#include <cstdio>

#include "falling/well.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"
#include "platform/video.h"
#include "sixfall/program.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sixfall_frames_probe FRAMES.txt\n");
    return 2;
  }
  static std::FILE* frames = std::fopen(argv[1], "w");
  if (frames == nullptr) return 2;
  platform::SetFrameObserver([](const platform::VideoState& screen, int) {
    if (screen.mode != platform::ScreenMode::kGraphics) return;
    const falling::WellGeometry& well = falling::kSixfallWell;
    // Between the walls, from below the key legend down to the bottom wall: where the piece is.
    int lit = 0;
    for (int y = 10; y < well.bottomWall.y1; ++y) {
      for (int x = well.insideLeft; x <= well.insideRight; ++x)
        lit += screen.pixels[static_cast<size_t>(y) * platform::kScreenWidth + x] != 0;
    }
    std::fprintf(frames, "%d\n", lit);
    std::fflush(frames);
  });
  platform::InstallBackend(platform::MakeSdlBackend("Sixfall"));
  platform::Halt(sixfall::RunSixfall());
}
