// Times when a program stands still without knowing it, as a PC's BIOS held it: the Pause key
// (until the next key, neither key reaching the program) and a display nobody can see (a
// minimised window, a hidden browser tab). The backends ask this one record whether to hold the
// program in its current wait or poll, and leave the time held out of the program's clock. No
// window system here, so the window and the browser share it.
#pragma once

#include <chrono>

namespace platform {

class StandStill {
 public:
  using Clock = std::chrono::steady_clock;

  // The Pause key went down: the program stands still until the next key.
  void Pause(Clock::time_point now);
  // A key went down. Returns true when it only ended a pause, so that it must not reach the
  // program either.
  bool EndsPause(Clock::time_point now);
  // The display became invisible (minimised, hidden) or visible again.
  void SetUnseen(bool unseen, Clock::time_point now);

  bool Paused() const { return paused_; }
  bool Unseen() const { return unseen_; }
  bool Holding() const { return paused_ || unseen_; }
  // How long the program has stood still in all, up to `now`: its clock leaves this out.
  Clock::duration HeldSoFar(Clock::time_point now) const {
    return heldBefore_ + (Holding() ? now - heldSince_ : Clock::duration::zero());
  }

 private:
  void Update(bool paused, bool unseen, Clock::time_point now);

  bool paused_ = false;
  bool unseen_ = false;
  Clock::time_point heldSince_{};
  Clock::duration heldBefore_{};  // the spells before the current one
};

}  // namespace platform
