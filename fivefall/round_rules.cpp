#include "fivefall/round_rules.h"

#include "fivefall/keys.h"
#include "platform/graph.h"
#include "shape/catalogue.h"

namespace fivefall {

const falling::RoundRules kFivefallRules = {
    .well = &falling::kFivefallWell,
    // Catalogue cells at (7 + 14i, 7 + 14j) enter at x = 259 + 14i: column 6 onward.
    .spawnDx = 252,
    .spawnDy = 28,
    .pointsPerRow = 300,
    .gameOverPivotY = 70,
    // In white at every piece start: the drawing colour there is whatever the last settling
    // left, often 0, which would make the legend vanish after the first piece.
    .showLegend =
        [](const falling::ActionKeys& keys) {
          platform::SetColor(15);
          ShowKeyLine(keys);
        },
    .pieceColor = shape::NumberAsColor,
};

}  // namespace fivefall
