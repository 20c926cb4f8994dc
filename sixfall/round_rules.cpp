#include "sixfall/round_rules.h"

#include "sixfall/catalogue.h"
#include "sixfall/screens.h"

namespace sixfall {

const falling::RoundRules kSixfallRules = {
    .well = &falling::kSixfallWell,
    // Catalogue cells at (7 + 14i, 7 + 14j) enter at x = 273 + 14i: column 7 onward.
    .spawnDx = 266,
    .spawnDy = 22,
    .pointsPerRow = 500,
    .gameOverPivotY = 60,
    .showLegend = [](const falling::ActionKeys&) { ShowHelpLine(); },
    .pieceColor = PieceColor,
};

}  // namespace sixfall
