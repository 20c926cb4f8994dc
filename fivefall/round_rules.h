// What makes a falling round a Fivefall round; the keys are the player's own.
#pragma once

#include "falling/round.h"

namespace fivefall {

extern const falling::RoundRules kFivefallRules;

}  // namespace fivefall
