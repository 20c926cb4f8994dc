// The screen after every Fivefall game: how often each piece came, in all and on average, and
// the game's rows, points and points per row.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fivefall/catalogue.h"

namespace fivefall {

// On the cleared graphics screen; waits for Return. pieceCount[k] is how often piece k
// (1..12) was dealt; pieceCount[0] is not read.
// The count each piece would have if all came equally often, total / 12: five characters, two
// decimals, right-aligned; a wider number takes the room it needs.
std::string AverageText(int16_t total);

void ShowStatistics(Catalogue& cat, std::span<const int16_t> pieceCount, int32_t score,
                    int16_t lines);

}  // namespace fivefall
