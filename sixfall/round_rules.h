// What makes a falling round a Sixfall round.
#pragma once

#include "falling/round.h"

namespace sixfall {

extern const falling::RoundRules kSixfallRules;

}  // namespace sixfall
