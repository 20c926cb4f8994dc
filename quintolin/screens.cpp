/*
 * Writes texts at fixed pixel positions and clears nothing; the caller empties the screen. The
 * bracketed letters are the keys program.cpp tests for.
 */
#include "quintolin/screens.h"

#include "platform/graph.h"
#include "platform/placed_text.h"

namespace quintolin {

using platform::ShowTexts;

void ShowWelcome() {
  ShowTexts({
      {155, 100, "      Willkommen zu Quintolin"},
      {155, 180, "      programmiert von seinem Autor"},
      {155, 240, "      mit Prozeduren eines anderen,"},
      {155, 300, "      dem dafür herzlich gedankt sei!"},
  });
}

void ShowTask() {
  ShowTexts({
      {140, 100, "  Die Aufgabe: Eines der sogleich zur Wahl "},
      {140, 130, "stehenden Quintolins in vergrößertem Zustand "},
      {140, 160, "  mit einer Auswahl aus 12 kleinen Steinen "},
      {140, 190, "           lückenlos zu füllen!"},
      {140, 220, "       Viel Spaß und nicht aufgeben!"},
  });
}

// Drawn on every pass of the choice loop, so the lines come back after an 'e' has cleared the
// screen.
void ShowChoiceLines() {
  ShowTexts({
      {100, 200, "       Bitte das gewünschte Spielfeld anwählen "},
      {100, 220, "                     mit SPACE                 "},
      {100, 240, "                  Oder au(f)hören              "},
  });
}

// Repeated before each key while a piece is held, since erasing its outline in black can cut into
// the line.
void ShowHelpLine() {
  platform::OutTextXY(20, 1, " SPACE: aufnehmen/fallenlassen  (d)rehen  (s)piegeln  be(e)nden");
}

}  // namespace quintolin
