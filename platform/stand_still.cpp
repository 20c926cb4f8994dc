/*
 * Turns pause and visibility changes into one held time: Update compares the combined state before
 * and after, so overlapping causes count once and a spell is added only when the last cause ends.
 */
#include "platform/stand_still.h"

namespace platform {

void StandStill::Pause(Clock::time_point now) {
  Update(true, unseen_, now);
}

bool StandStill::EndsPause(Clock::time_point now) {
  if (!paused_) return false;
  Update(false, unseen_, now);
  return true;
}

void StandStill::SetUnseen(bool unseen, Clock::time_point now) {
  Update(paused_, unseen, now);
}

void StandStill::Update(bool paused, bool unseen, Clock::time_point now) {
  const bool wasHolding = Holding();
  paused_ = paused;
  unseen_ = unseen;
  if (!wasHolding && Holding()) heldSince_ = now;
  if (wasHolding && !Holding()) heldBefore_ += now - heldSince_;
}

}  // namespace platform
