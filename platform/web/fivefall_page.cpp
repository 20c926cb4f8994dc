// The Fivefall program in a web page.
#include "fivefall/program.h"
#include "platform/web/web_backend.h"

int main() {
  platform::RunInPage("fivefall", fivefall::RunFivefall);
}
