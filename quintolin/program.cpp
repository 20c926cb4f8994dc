#include "quintolin/program.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/heap.h"
#include "quintolin/board.h"
#include "quintolin/catalogue.h"
#include "quintolin/cursor.h"
#include "quintolin/screens.h"
#include "shape/shape.h"

namespace quintolin {

namespace {

constexpr int kCursorRadius = 5;
constexpr shape::Point kChoiceCursor = {310, 270};
constexpr shape::Point kPlayCursor = {210, 210};

// Everything the program keeps for the whole run.
struct Quintolin {
  Catalogue display;  // the pieces on the screen, moved by the player
  Catalogue origin;   // at piece coordinates, only to make the board from
  Shape board;
  Shape held;          // a copy of display piece heldNumber while it is held
  int heldNumber = 0;  // 1..12
  shape::Point cursor;
  uint8_t lastKey = ';';
  bool quit = false;
};

void DrawCursor(const Quintolin& game) {
  platform::SetColor(15);
  platform::Circle(game.cursor.x, game.cursor.y, kCursorRadius);
}

// The cursor's centre never lies on the circle, a grid line or a text, so the colour there is
// what the circle covers.
void EraseCursor(const Quintolin& game) {
  platform::SetColor(platform::GetPixel(game.cursor.x, game.cursor.y));
  platform::Circle(game.cursor.x, game.cursor.y, kCursorRadius);
  platform::SetColor(15);
}

void MoveCursor(Quintolin& game) {
  const shape::Point step = CursorStep(game.lastKey, game.cursor);
  shape::MovePoint(game.cursor, step.x, step.y);
}

// The piece number under the cursor, or 0 over the background (or anything else).
int PieceUnderCursor(const Quintolin& game) {
  const int color = platform::GetPixel(game.cursor.x, game.cursor.y);
  return color >= 1 && color <= kPieceCount ? color : 0;
}

void StartUp(Quintolin& game) {
  platform::ClrScr();
  shape::ClearOutline(game.held);
  shape::ClearOutline(game.board);
  int driver = platform::kDetect;
  int mode = 0;
  // Whether the screen opened is not tested: a failure ends the program at the first drawing.
  platform::InitGraph(driver, mode, "d:\\fivefall\\grafik");
  ShowWelcome();
  platform::ReadKey();
  platform::ClearDevice();
  ShowTask();
  platform::ReadKey();
  platform::ClearDevice();
}

void StartCycle(Quintolin& game) {
  // Not 'e', or the choice would start by clearing its pieces away.
  game.lastKey = ';';
  BuildCatalogue(game.display);
  platform::ClearDevice();
  shape::ClearOutline(game.held);
  shape::ClearOutline(game.board);
  PlacePieces(game.display);
  game.cursor = kChoiceCursor;
  DrawCatalogue(game.display, 1, kPieceCount);
}

// Returns the chosen board's number, or 0 when the player quits. After an 'e' the screen is
// cleared and its pieces are not drawn again, so then only 'f' leads on.
int ChooseBoard(Quintolin& game) {
  for (;;) {
    if (game.lastKey == 'e') platform::ClearDevice();
    DrawCursor(game);
    ShowChoiceLines();
    game.lastKey = platform::ReadKey();
    if (game.lastKey == 'f') {
      game.quit = true;
      return 0;
    }
    if (game.lastKey == ' ' && PieceUnderCursor(game) != 0) return PieceUnderCursor(game);
    if (IsMoveKey(game.lastKey)) {
      EraseCursor(game);
      MoveCursor(game);
    }
  }
}

void ShowPlayScreen(Quintolin& game, int choice) {
  platform::ClearDevice();
  BuildCatalogue(game.origin);
  MakeBoard(game.origin, choice, game.board);
  platform::SetColor(15);
  shape::DrawOutline(game.board);
  DrawCatalogue(game.display, 1, kPieceCount);
  game.cursor = kPlayCursor;
  DrawCursor(game);
  ShowHelpLine();
}

// Every piece but the held one, whose catalogue entry still stands where it was taken from; then
// the held outline and the board over them.
void RedrawAroundHeld(const Quintolin& game) {
  DrawCatalogue(game.display, 1, game.heldNumber - 1);
  DrawCatalogue(game.display, game.heldNumber + 1, kPieceCount);
  platform::SetColor(14);
  shape::DrawOutline(game.held);
  platform::SetColor(15);
  shape::DrawOutline(game.board);
}

// A piece may be put down where no cell meets another piece. Off the screen every pixel reads
// as background, so a piece is also kept from landing where it could be neither seen nor
// picked up again.
bool MayPutDown(const Quintolin& game) {
  return CellsOnScreen(game.held) && shape::CellsFree(game.held, 0);
}

void HoldPiece(Quintolin& game, int number) {
  game.heldNumber = number;
  Shape& piece = game.display[static_cast<size_t>(number)];
  shape::CopyShape(game.held, piece);
  // The piece, and the cursor circle on it, vanish; a yellow outline stands for it.
  platform::SetColor(0);
  shape::FillCells(game.held);
  platform::SetColor(14);
  shape::DrawOutline(game.held);
  platform::SetColor(15);
  for (;;) {
    ShowHelpLine();
    game.lastKey = platform::ReadKey();
    const uint8_t key = game.lastKey;
    if (IsMoveKey(key) || key == 'd' || key == 's') {
      platform::SetColor(0);
      shape::DrawOutline(game.held);
      if (IsMoveKey(key)) {
        // The handle is bounded as the cursor is, so the piece can always be brought back.
        const shape::Point step = CursorStep(key, game.held.handle);
        shape::MoveShape(game.held, step.x, step.y);
      } else if (key == 'd') {
        shape::RotateShape(game.held);
      } else {
        shape::MirrorShape(game.held);
      }
      RedrawAroundHeld(game);
    }
    // A refused put-down says nothing; the piece stays in the hand.
    if (key == ' ' && MayPutDown(game)) break;
  }
  platform::SetColor(0);
  shape::DrawOutline(game.held);
  game.cursor = game.held.handle;
  shape::CopyShape(piece, game.held);
  DrawCatalogue(game.display, 1, kPieceCount);
  DrawCursor(game);
}

// One key per pass until 'e'; the board is never checked, covered or not.
void PlayBoard(Quintolin& game) {
  while (game.lastKey != 'e') {
    game.lastKey = platform::ReadKey();
    const int number = PieceUnderCursor(game);
    if (game.lastKey == ' ' && number != 0) {
      HoldPiece(game, number);
    } else if (IsMoveKey(game.lastKey)) {
      EraseCursor(game);
      MoveCursor(game);
      platform::SetColor(15);
      shape::DrawOutline(game.board);
      DrawCursor(game);
    }
  }
}

void PlayBoardCycle(Quintolin& game) {
  StartCycle(game);
  const int choice = ChooseBoard(game);
  if (game.quit) return;
  ShowPlayScreen(game, choice);
  PlayBoard(game);
}

// After a cycle's release no shape may keep pointing into the storage given back.
void ForgetOutlines(Quintolin& game) {
  for (Shape& piece : game.display) shape::ClearOutline(piece);
  for (Shape& piece : game.origin) shape::ClearOutline(piece);
  shape::ClearOutline(game.board);
  shape::ClearOutline(game.held);
}

}  // namespace

int RunQuintolin() {
  Quintolin game;
  StartUp(game);
  while (!game.quit) {
    // Both catalogues, the board and every copy of a held piece are made after this mark, so
    // each board cycle gives all of its vertices back and memory stays flat.
    const platform::HeapMark mark = platform::Mark();
    PlayBoardCycle(game);
    platform::Release(mark);
    ForgetOutlines(game);
  }
  platform::CloseGraph();
  platform::WriteLn();
  platform::Write(platform::Cp437("  Tschüß!"));
  return 0;
}

}  // namespace quintolin
