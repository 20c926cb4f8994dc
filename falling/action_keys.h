// The six keys that steer a falling piece.
#pragma once

#include <cstdint>

namespace falling {

// In the order of Fivefall's key file. Extended keys are stored as their scan codes, so Left
// (75) and the letter "K" are the same key.
struct ActionKeys {
  uint8_t left, right, drop, mirror, rotate, giveUp;
  friend bool operator==(const ActionKeys&, const ActionKeys&) = default;
};

}  // namespace falling
