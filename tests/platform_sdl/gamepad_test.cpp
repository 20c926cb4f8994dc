// The window's gamepads against SDL's virtual pad, without a window: what each button types,
// a direction held by the cross and the stick at once, the repeat of a held direction, a pad
// unplugged while held.
#include "platform/sdl/gamepad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "falling/pad_layout.h"

namespace platform {
namespace {

using Codes = std::vector<uint8_t>;

class VirtualPad : public ::testing::Test {
 protected:
  void SetUp() override {
    gamepads_.Open();
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    device_ = device;
    pad_ = SDL_JoystickOpen(device);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
    Typed();  // the pad announced as plugged in
  }
  void TearDown() override {
    if (pad_ != nullptr) SDL_JoystickClose(pad_);
    SDL_JoystickDetachVirtual(device_);
    gamepads_.Close();
  }

  // What the pad's events since the last call typed.
  Codes Typed() {
    SDL_PumpEvents();
    Codes typed;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      for (uint8_t code : gamepads_.CodesOf(event)) typed.push_back(code);
    }
    return typed;
  }
  Codes Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(pad_, button, down ? SDL_PRESSED : SDL_RELEASED);
    return Typed();
  }
  Codes Axis(SDL_GameControllerAxis axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(pad_, axis, value);
    return Typed();
  }

  Gamepads gamepads_{falling::FallingPadLayout()};
  SDL_Joystick* pad_ = nullptr;
  int device_ = -1;
};

TEST_F(VirtualPad, ButtonsTypeTheirKeysOnceAPress) {
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_A, true), Codes{' '});
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_A, false), Codes{});
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_START, true), Codes{13});
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_START, false), Codes{});
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000), Codes{'g'});
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32000), Codes{}) << "still the same press";
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0), Codes{});
}

TEST_F(VirtualPad, CrossAndStickHoldingOneDirectionAreOnePress) {
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), Codes{75});
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000), Codes{});
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false), Codes{}) << "the stick still holds it";
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), Codes{}) << "and so no new press";
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTX, 0), Codes{});
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000), Codes{77});
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTX, 8000), Codes{}) << "within the dead zone";
}

// Held, a direction repeats like a held key: first after 400 ms, then every 90 ms; let go or
// unplugged, it stops.
TEST_F(VirtualPad, AHeldDirectionRepeatsUntilLetGoOrUnplugged) {
  using Clock = std::chrono::steady_clock;
  const auto pressed = Clock::now();
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true), Codes{77});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const Codes early = Typed();
  if (Clock::now() - pressed < std::chrono::milliseconds(350)) {
    EXPECT_EQ(early, Codes{}) << "no repeat before 400 ms";
  }
  Codes repeated = early;
  for (const auto until = Clock::now() + std::chrono::seconds(10);
       repeated.size() < 3 && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (uint8_t code : Typed()) repeated.push_back(code);
  }
  EXPECT_GE(repeated.size(), 3u);
  EXPECT_EQ(repeated, Codes(repeated.size(), 77));
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Typed(), Codes{}) << "let go";

  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), Codes{' '}) << "down drops";
  SDL_JoystickClose(pad_);
  pad_ = nullptr;
  SDL_JoystickDetachVirtual(device_);
  Typed();  // the pad announced as unplugged, a repeat perhaps on its way
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(Typed(), Codes{}) << "unplugged while held";
}

}  // namespace
}  // namespace platform
