// Gamepads in the window, through SDL's game controller API: pads plugged in at any time, each
// button typing what the program's layout (platform/pad_layout.h) gives it, the left stick
// acting as the cross, a held direction repeating like a held key.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pad_layout.h"

namespace platform {

class Gamepads {
 public:
  explicit Gamepads(const PadLayout& layout) : layout_(layout) {}
  ~Gamepads() { Close(); }
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // With the window: pads already plugged in announce themselves as added events. Without
  // SDL's controller support the window simply has no pads.
  void Open();
  void Close();
  // The codes an event typed when it is one of a pad's (or a held direction's repeat); nothing
  // for any other event.
  std::vector<uint8_t> CodesOf(const SDL_Event& event);

 private:
  struct Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
    // For each button whether the pad holds it: bit 0 by the button, bit 1 by the stick.
    std::array<uint8_t, kPadButtons> holds{};
  };

  void Add(int deviceIndex);
  void Remove(SDL_JoystickID id);
  Pad* PadOf(SDL_JoystickID id);
  // The pad's hold of `button` by `source` (a bit) set or cleared; codes typed on a new press.
  void Hold(Pad& pad, PadButton button, uint8_t source, bool held, std::vector<uint8_t>& codes);
  void Axis(Pad& pad, const SDL_ControllerAxisEvent& axis, std::vector<uint8_t>& codes);
  bool Held(PadButton button) const;
  void StopRepeat(PadButton button);

  PadLayout layout_;
  bool open_ = false;
  std::vector<Pad> pads_;
  std::array<SDL_TimerID, kPadButtons> repeats_{};
};

}  // namespace platform
