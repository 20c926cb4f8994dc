// The Sixfall program in a web page.
#include "falling/high_scores.h"
#include "falling/real48.h"
#include "platform/web/page_files.h"
#include "platform/web/web_backend.h"
#include "sixfall/program.h"

int main() {
  // Set before the game runs, since RunInPage ends in Halt.
  platform::SetPageFiles({{sixfall::kScoreFileName, falling::kScoreTableBytes},
                          {sixfall::kSpeedFileName, falling::kReal48Bytes}});
  // Another name here would mount another storage directory than "/sixfall".
  platform::RunInPage("sixfall", sixfall::RunSixfall);
}
