/*
 * Turns SDL's game controller events into the key codes a program reads. CodesOf takes each event
 * and passes presses from buttons, sticks and triggers on to Hold, which gives codes only when a
 * button goes from held on no pad to held on some pad. Hold also starts a timer for buttons that
 * repeat; its events come back through CodesOf. Nothing is given before Open or after Close.
 */
#include "platform/sdl/gamepad.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace platform {
namespace {

// A held direction repeats like a held key: first after this long, then at this pace.
constexpr uint32_t kRepeatAfterMilliseconds = 400;
constexpr uint32_t kRepeatEveryMilliseconds = 90;
// How far a stick or trigger must go to count as pressed (of 32767).
constexpr int kAxisThreshold = 16'000;
// Bits of one `holds` byte, so a direction held by cross and stick together (3) stays held when
// the stick lets go (1).
constexpr uint8_t kByButton = 1;
constexpr uint8_t kByStick = 2;

// The repeat events, registered once; the timer thread only posts them.
std::atomic<uint32_t> gRepeatEvent{0};

// Called on SDL's timer thread, so it leaves the pads alone and only posts an event. `button` is
// an index carried in a pointer, never an address to follow. The value returned is the next
// interval; 0 would end the repeat.
uint32_t PostRepeat(uint32_t /*interval*/, void* button) {
  SDL_Event event{};
  event.type = gRepeatEvent.load();
  event.user.code = static_cast<int32_t>(reinterpret_cast<uintptr_t>(button));
  if (event.type != 0) SDL_PushEvent(&event);
  return kRepeatEveryMilliseconds;
}

// The triggers are missing here because SDL reports them as axes; see Axis. A button without a
// counterpart gives nothing and is ignored by CodesOf.
std::optional<PadButton> ButtonOf(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::kSouth;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::kEast;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::kWest;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::kNorth;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::kBack;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::kStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::kLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::kRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::kRight;
    default:
      return std::nullopt;
  }
}

size_t IndexOf(PadButton button) {
  return static_cast<size_t>(button);
}

}  // namespace

void Gamepads::Open() {
  if (open_) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_TIMER) != 0) return;
  if (gRepeatEvent.load() == 0) {
    const uint32_t type = SDL_RegisterEvents(1);
    // If no event type can be had, gRepeatEvent stays 0 and Hold starts no timers: a held button
    // then gives its codes once.
    if (type != static_cast<uint32_t>(-1)) gRepeatEvent.store(type);
  }
  open_ = true;
}

void Gamepads::Close() {
  if (!open_) return;
  // Timers and controllers go first, while the subsystems they belong to are still up.
  for (size_t i = 0; i < kPadButtons; ++i) StopRepeat(static_cast<PadButton>(i));
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_TIMER);
  open_ = false;
}

// The pointer leads into `pads_` and is good only until a pad is added or removed.
Gamepads::Pad* Gamepads::PadOf(SDL_JoystickID id) {
  const auto found =
      std::find_if(pads_.begin(), pads_.end(), [id](const Pad& pad) { return pad.id == id; });
  return found == pads_.end() ? nullptr : &*found;
}

void Gamepads::Add(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  // The device index serves only for opening; later events name the pad by this instance id.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (PadOf(id) != nullptr) {  // announced twice
    // SDL counts how often a controller is opened, so this takes back the second opening and
    // leaves the first in use.
    SDL_GameControllerClose(controller);
    return;
  }
  pads_.push_back({id, controller, {}});
}

void Gamepads::Remove(SDL_JoystickID id) {
  Pad* pad = PadOf(id);
  if (pad == nullptr) return;
  std::vector<uint8_t> none;
  // Everything the pad held is let go before it is erased, or its repeat timers would run on. A
  // button that another pad still holds keeps repeating.
  for (size_t i = 0; i < kPadButtons; ++i) {
    Hold(*pad, static_cast<PadButton>(i), kByButton | kByStick, false, none);
  }
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pads_.begin() + (pad - pads_.data()));
}

bool Gamepads::Held(PadButton button) const {
  return std::any_of(pads_.begin(), pads_.end(),
                     [button](const Pad& pad) { return pad.holds[IndexOf(button)] != 0; });
}

void Gamepads::StopRepeat(PadButton button) {
  SDL_TimerID& timer = repeats_[IndexOf(button)];
  // An event posted just before this may still be in the queue, which is why CodesOf asks Held
  // again.
  if (timer != 0) SDL_RemoveTimer(timer);
  timer = 0;
}

// Compares the button over all pads before and after the change. If one pad holds up and a second
// presses it, nothing happens; the repeat stops only when both have let go. `codes` is written
// only on a fresh press.
void Gamepads::Hold(Pad& pad, PadButton button, uint8_t source, bool held,
                    std::vector<uint8_t>& codes) {
  const bool wasHeld = Held(button);
  uint8_t& holds = pad.holds[IndexOf(button)];
  holds = held ? static_cast<uint8_t>(holds | source) : static_cast<uint8_t>(holds & ~source);
  const bool nowHeld = Held(button);
  if (nowHeld == wasHeld) return;
  if (!nowHeld) {
    StopRepeat(button);
    return;
  }
  codes = PadCodes(layout_, button);
  if (PadButtonRepeats(button) && gRepeatEvent.load() != 0) {
    // With the delays above, repeats are due about 400, 490 and 580 ms after the press.
    repeats_[IndexOf(button)] = SDL_AddTimer(kRepeatAfterMilliseconds, PostRepeat,
                                             reinterpret_cast<void*>(IndexOf(button)));
  }
}

void Gamepads::Axis(Pad& pad, const SDL_ControllerAxisEvent& axis, std::vector<uint8_t>& codes) {
  const int value = axis.value;
  // Both directions are updated at each movement, so a stick thrown from -20000 to 20000 releases
  // `low` and presses `high` in one event. From -16000 to 16000 neither is held. Further movement
  // on the same side changes nothing in Hold and gives no codes.
  const auto pair = [&](PadButton low, PadButton high) {
    Hold(pad, low, kByStick, value < -kAxisThreshold, codes);
    Hold(pad, high, kByStick, value > kAxisThreshold, codes);
  };
  switch (axis.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      pair(PadButton::kLeft, PadButton::kRight);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      pair(PadButton::kUp, PadButton::kDown);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      Hold(pad, PadButton::kLeftTrigger, kByStick, value > kAxisThreshold, codes);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      Hold(pad, PadButton::kRightTrigger, kByStick, value > kAxisThreshold, codes);
      break;
    default:
      break;
  }
}

std::vector<uint8_t> Gamepads::CodesOf(const SDL_Event& event) {
  std::vector<uint8_t> codes;
  if (!open_) return codes;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Add(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = PadOf(event.cbutton.which)) {
        if (const auto button = ButtonOf(event.cbutton.button)) {
          Hold(*pad, *button, kByButton, event.type == SDL_CONTROLLERBUTTONDOWN, codes);
        }
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = PadOf(event.caxis.which)) Axis(*pad, event.caxis, codes);
      break;
    default:
      // The type is known only at run time, so it cannot be a case label. The index is checked
      // against the button count before the cast, as it is used to reach into arrays.
      if (event.type == gRepeatEvent.load() && event.type != 0 && event.user.code >= 0 &&
          event.user.code < static_cast<int32_t>(kPadButtons)) {
        const auto button = static_cast<PadButton>(event.user.code);
        if (Held(button)) codes = PadCodes(layout_, button);
      }
      break;
  }
  return codes;
}

}  // namespace platform
