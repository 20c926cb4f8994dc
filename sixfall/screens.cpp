/*
 * Writes the German key lines for the menu and for a round at fixed screen positions.
 */
#include "sixfall/screens.h"

#include "platform/graph.h"
#include "platform/placed_text.h"

namespace sixfall {

void ShowMenuLines() {
  platform::ShowTexts({
      {165, 350, "    weiter (m)it oder (o)hne Sound"},
      {165, 360, "(g)eschwindigkeitsprüfung oder (e)nde"},
  });
}

void ShowHelpLine() {
  // Colour 15 stays set after the line is drawn.
  platform::SetColor(15);
  platform::OutTextXY(20, 1, " SPACE: fallenlassen  (d)rehen  (s)piegeln  auf(g)eben");
}

}  // namespace sixfall
