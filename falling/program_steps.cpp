#include "falling/program_steps.h"

#include "falling/screens.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/system.h"

namespace falling {

void OpenWelcome(HighScores& scores, std::string_view title) {
  platform::ClrScr();
  scores.today = DefaultTable();
  int driver = platform::kDetect;
  int mode = 0;
  // Whether the screen opened is not tested: a failure ends the program at the first drawing.
  platform::InitGraph(driver, mode, "d:\\assemble");
  ShowWelcome(title);
  platform::Randomize();
}

std::string LeaveWelcome(HighScores& scores, std::string_view scoreFile) {
  platform::ReadKey();
  // Again, so that the pieces depend on how long the player looked at the welcome.
  platform::Randomize();
  platform::ClearDevice();
  std::string directory = platform::GetDir(0);
  LoadScoreTables(scores, directory, scoreFile);
  return directory;
}

void SayGoodbye() {
  platform::CloseGraph();
  platform::WriteLn(platform::Cp437("Tschüß"));
}

}  // namespace falling
