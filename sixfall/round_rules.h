// What makes a falling round a Sixfall round.
#pragma once

#include "falling/action_keys.h"
#include "falling/round.h"

namespace sixfall {

extern const falling::RoundRules kSixfallRules;
// Sixfall's keys are fixed. Left and Right arrive as the scan codes 75 and 77, the same codes
// as "K" and "M".
inline constexpr falling::ActionKeys kSixfallKeys = {
    .left = 'K', .right = 'M', .drop = ' ', .mirror = 's', .rotate = 'd', .giveUp = 'g'};

}  // namespace sixfall
