// The Sixfall program in a web page.
#include "platform/web/web_backend.h"
#include "sixfall/program.h"

int main() {
  platform::RunInPage("sixfall", sixfall::RunSixfall);
}
