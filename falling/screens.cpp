/*
 * Puts fixed German texts at pixel positions and reads menu letters; neither text function reads a
 * key itself.
 */
#include "falling/screens.h"

#include <cstdint>

#include "platform/crt.h"
#include "platform/placed_text.h"

namespace falling {

using platform::ShowTexts;

// Every line starts at x = 155 and is centred by the spaces inside it, so the title must bring its
// own padding.
void ShowWelcome(std::string_view title) {
  ShowTexts({
      {155, 70, title},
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

// With only 'g' listed, 'G' is read and dropped like any other unlisted key; an empty list would
// never return.
char ReadMenuKey(std::string_view letters) {
  for (;;) {
    // The 0 before a scan code is no letter; the scan code itself is read next time round.
    const uint8_t key = platform::ReadKey();
    if (key != 0 && letters.find(static_cast<char>(key)) != std::string_view::npos) {
      return static_cast<char>(key);
    }
  }
}

}  // namespace falling
