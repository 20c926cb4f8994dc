// The Quintolin program in a web page.
#include "platform/web/web_backend.h"
#include "quintolin/program.h"

int main() {
  platform::RunInPage("quintolin", quintolin::RunQuintolin);
}
