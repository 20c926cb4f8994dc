#include "sixfall/screens.h"

#include <cstdint>
#include <string_view>

#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/placed_text.h"

namespace sixfall {

using platform::ShowTexts;

void ShowWelcome() {
  ShowTexts({
      {155, 70, "       Willkommen zu Sixfall,           "},
      {155, 150, "       geschrieben von seinem Autor,    "},
      {155, 210, "       mit Dank für die Prozeduren      "},
      {155, 270, "       an ihre Verfasser                "},
      {155, 330, "       und für Vorschläge an die Tester!"},
      {155, 390, "       Beliebige Taste drücken!        "},
  });
}

void ShowTaskText() {
  ShowTexts({
      {110, 100, "        Die Aufgabe: In dem gleich erscheinenden "},
      {90, 130, "   Spielfeld die herabfallenden Steinen so anzuordnen,"},
      {90, 160, "    daß eine Zeile vollständig gefüllt ist. Dann ver-"},
      {90, 190, "  schwindet sie und macht Platz für die nächsten Steine."},
      {90, 220, "              Viel Spaß und nicht aufgeben!"},
  });
}

void ShowMenuLines() {
  ShowTexts({
      {165, 350, "    weiter (m)it oder (o)hne Sound"},
      {165, 360, "(g)eschwindigkeitsprüfung oder (e)nde"},
  });
}

char ReadMenuKey() {
  for (;;) {
    // The 0 before a scan code is no letter; the scan code itself is read next time round.
    const uint8_t key = platform::ReadKey();
    if (key == 'e' || key == 'g' || key == 'm' || key == 'o') return static_cast<char>(key);
  }
}

void ShowHelpLine() {
  platform::SetColor(15);
  platform::OutTextXY(20, 1, " SPACE: fallenlassen  (d)rehen  (s)piegeln  auf(g)eben");
}

}  // namespace sixfall
