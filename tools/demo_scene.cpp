/*
 * Draws one fixed graphics screen and one fixed text screen, including clipped shapes, colour
 * numbers above 15 and CP437 characters. Each function clears its screen but sets no mode, so the
 * caller must.
 */
#include "tools/demo_scene.h"

#include <string>

#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"

namespace demo {

using namespace platform;

void DrawGraphicsScene() {
  ClearDevice();
  for (int colour = 0; colour < 16; ++colour) {
    SetFillStyle(kSolidFill, colour);
    Bar(20 + colour * 38, 20, 20 + colour * 38 + 30, 80);
  }
  SetFillStyle(kSolidFill, 20);  // shown as red: colours count mod 16
  Bar(20, 90, 60, 95);
  SetFillStyle(kSolidFill, 9);
  Bar(600, 440, 700, 520);  // runs off the corner: clipped

  SetColor(15);
  Line(20, 110, 620, 110);
  Line(20, 120, 620, 300);
  SetColor(14);
  Line(620, 120, 20, 300);
  Line(320, 120, 320, 300);
  // 33 mod 16 is 1, and the line overruns both sides.
  SetColor(33);
  Line(-50, 470, 700, 470);

  SetColor(12);
  Circle(100, 340, 5);
  SetColor(10);
  Circle(130, 340, 5);
  SetColor(11);
  Circle(2, 2, 5);

  SetColor(15);
  OutTextXY(20, 380, Cp437("Grüße: äöüß ÄÖÜ é"));
  SetColor(13);
  OutTextXY(20, 400, "\x18\x19\x1A\x1B");
  SetColor(7);
  OutTextXY(20, 420, "Platform demo 0123456789 !?()");
  // At 8 pixels a character, Y straddles the right edge and Z falls outside.
  OutTextXY(628, 430, "XYZ");
}

void WriteTextScene() {
  ClrScr();
  TextColor(14);
  GotoXY(30, 2);
  WriteLn(Cp437("Text-Bildschirm: äöüß"));
  for (int colour = 1; colour < 16; ++colour) {
    TextColor(colour);
    // Five rows to a column: colour 7 lands at (30, 6).
    GotoXY(5 + (colour - 1) / 5 * 25, 5 + (colour - 1) % 5);
    Write("Farbe ");
    Write(colour);
  }
  // Here 16 adds blinking to red, rather than wrapping.
  TextColor(4 + 16);
  GotoXY(5, 12);
  Write("blinkt");
  TextColor(7);
  GotoXY(1, 25);
  // A WriteLn on the bottom row would scroll the screen.
  Write(Cp437("\x18\x19\x1A\x1B Ende der Seite"));
}

}  // namespace demo
