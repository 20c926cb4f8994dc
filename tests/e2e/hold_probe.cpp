// Sixfall in its window with its gamepad, for the window tests of the pad, the Pause key and a
// hidden window. Writes to standard output, one line each:
//   frame                       a new picture in the window
//   text MS LAG | LINE | ...    the screen's texts changed (as the page's live region hears
//                               them): MS the program's clock, LAG how far it is behind the
//                               real one, in milliseconds
//   pad ready                   after "pad attach": a virtual pad is plugged in
// Reads commands from standard input: "pad attach", "pad down BUTTON", "pad up BUTTON",
// "pad axis AXIS VALUE" (SDL's game controller numbers).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "falling/pad_layout.h"
#include "platform/backend.h"
#include "platform/screen_texts.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"
#include "platform/video.h"
#include "sixfall/program.h"

namespace {

int64_t DayMilliseconds(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths) {
  return ((hour * 60 + minute) * 60 + second) * 1000LL + hundredths * 10;
}

void ShowFrame(const platform::VideoState& screen) {
  static uint64_t shownGeneration = 0;
  static std::string shownText;
  if (screen.generation != shownGeneration) {
    shownGeneration = screen.generation;
    std::printf("frame\n");
  }
  std::string text = platform::ScreenTextForReaders();
  if (text != shownText) {
    shownText = text;
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    platform::GetTime(hour, minute, second, hundredths);
    const int64_t program = DayMilliseconds(hour, minute, second, hundredths);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const int64_t real =
        DayMilliseconds(static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
                        static_cast<uint16_t>(local.tm_sec), 0) +
        now.tv_nsec / 1'000'000;
    for (char& c : text) {
      if (c == '\n') c = '|';
    }
    std::printf("text %lld %lld | %s\n", static_cast<long long>(program),
                static_cast<long long>(real - program), text.c_str());
  }
  std::fflush(stdout);
}

// The virtual pad, driven by the commands on standard input.
void DrivePad() {
  SDL_Joystick* pad = nullptr;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string what, command;
    int number = 0, value = 0;
    words >> what >> command >> number >> value;
    if (what != "pad") continue;
    if (command == "attach") {
      const int device = SDL_JoystickAttachVirtual(
          SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
      pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
      std::printf(pad != nullptr ? "pad ready\n" : "pad failed: %s\n", SDL_GetError());
      std::fflush(stdout);
    } else if (pad != nullptr && command == "down") {
      SDL_JoystickSetVirtualButton(pad, number, SDL_PRESSED);
    } else if (pad != nullptr && command == "up") {
      SDL_JoystickSetVirtualButton(pad, number, SDL_RELEASED);
    } else if (pad != nullptr && command == "axis") {
      SDL_JoystickSetVirtualAxis(pad, number, static_cast<int16_t>(value));
    }
  }
}

}  // namespace

int main() {
  platform::SetFrameObserver([](const platform::VideoState& screen, int) { ShowFrame(screen); });
  std::thread(DrivePad).detach();
  platform::InstallBackend(platform::MakeSdlBackend("Sixfall", {}, falling::FallingPadLayout()));
  platform::Halt(sixfall::RunSixfall());
}
