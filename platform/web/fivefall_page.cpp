// The Fivefall program in a web page.
#include "falling/high_scores.h"
#include "falling/real48.h"
#include "fivefall/keys.h"
#include "fivefall/program.h"
#include "platform/web/page_files.h"
#include "platform/web/web_backend.h"

int main() {
  // Must come before RunInPage, which runs the whole game; until this call WebOwnFiles hands the
  // page an empty list.
  platform::SetPageFiles({{fivefall::kScoreFileName, falling::kScoreTableBytes},
                          {fivefall::kSpeedFileName, falling::kReal48Bytes},
                          {fivefall::kKeyFileName, fivefall::kKeyRecordBytes}});
  // The name also makes the storage directory, "/fivefall".
  platform::RunInPage("fivefall", fivefall::RunFivefall);
}
