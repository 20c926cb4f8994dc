// A small program on the window backend for the window tests: it draws a known scene, says
// "ready" when it waits, and prints every key code it reads, one per line.
//
//   platform_demo                     in a window; keys: t text screen, g graphics,
//                                     s two tones, q quit
//   platform_demo --headless-dump DIR the same screens on the headless backend, written to
//                                     DIR/graphics.png and DIR/text.txt, DIR/text.attr
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/present/screen_image.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tools/demo_scene.h"

namespace {

using namespace platform;

// Long enough for the window to present the new screen before a test looks at it.
constexpr uint16_t kSettleMilliseconds = 100;

void AnnounceReady() {
  Delay(kSettleMilliseconds);
  std::puts("ready");
  std::fflush(stdout);
}

void PrintCode(uint8_t code) {
  std::printf("%d\n", code);
  std::fflush(stdout);
}

int DumpHeadless(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);  // a failure shows when writing
  InstallBackend(std::make_unique<HeadlessBackend>(HeadlessOptions{}));
  int driver = kDetect;
  int mode = 0;
  InitGraph(driver, mode, "");
  demo::DrawGraphicsScene();
  const bool graphicsWritten = WriteSnapshot(Video(), directory + "/graphics");
  RestoreCrtMode();
  demo::WriteTextScene();
  // The text screen's picture too, as the window draws it before scaling, in both blink phases.
  bool textWritten = WriteSnapshot(Video(), directory + "/text");
  for (const bool blinkOn : {true, false}) {
    std::vector<uint32_t> textImage;
    RenderTextImage(Video(), blinkOn, textImage);
    std::vector<uint8_t> textColours(textImage.size());
    for (size_t i = 0; i < textImage.size(); ++i) {
      for (int colour = 0; colour < 16; ++colour) {
        if (ShownColour(colour) == textImage[i]) textColours[i] = static_cast<uint8_t>(colour);
      }
    }
    const std::string name = blinkOn ? "/text-image.png" : "/text-image-blink-off.png";
    textWritten = textWritten && WritePalettePng(directory + name, textColours.data(),
                                                 kTextImageWidth, kTextImageHeight, 0);
  }
  if (!graphicsWritten || !textWritten) {
    std::fprintf(stderr, "platform_demo: cannot write the screens to %s\n", directory.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--headless-dump") return DumpHeadless(argv[2]);
  if (argc != 1) {
    std::fprintf(stderr, "usage: platform_demo [--headless-dump DIR]\n");
    return 2;
  }

  InstallBackend(MakeSdlBackend("platform_demo"));
  int driver = kDetect;
  int mode = 0;
  InitGraph(driver, mode, "d:\\demo");
  demo::DrawGraphicsScene();  // without a display this reports the graphics error
  AnnounceReady();
  while (true) {
    const uint8_t code = ReadKey();
    PrintCode(code);
    if (code == 0) {
      PrintCode(ReadKey());  // the scan code is no command, even when it looks like one
      continue;
    }
    switch (code) {
      case 't':
        RestoreCrtMode();
        demo::WriteTextScene();
        AnnounceReady();
        break;
      case 'g':
        SetGraphMode(mode);
        demo::DrawGraphicsScene();
        AnnounceReady();
        break;
      case 's':
        // A rising pair of tones, for checking the sound device's output.
        Sound(440);
        Delay(300);
        Sound(880);
        Delay(300);
        NoSound();
        Delay(50);
        std::puts("played");
        std::fflush(stdout);
        break;
      case 'f': {
        // The flash after a cleared row: sixteen hues with no wait between them. The window
        // must still show each of them, one frame apiece, during the wait that follows.
        const uint64_t framesBefore = SdlBackendStats().framesPresented;
        for (int hue = 15; hue >= 0; --hue) SetBkColor(hue);
        Delay(600);
        const SdlPresentStats stats = SdlBackendStats();
        const std::vector<uint8_t>& shown = stats.backgroundHuesShown;
        const size_t frames = std::min<size_t>(stats.framesPresented - framesBefore, shown.size());
        std::printf("hues");
        for (size_t i = shown.size() - frames; i < shown.size(); ++i) std::printf(" %d", shown[i]);
        std::puts("");
        std::fflush(stdout);
        break;
      }
      case 'q':
        CloseGraph();
        WriteLn(Cp437("Tschüß"));
        Halt(0);
      default:
        break;
    }
  }
}
