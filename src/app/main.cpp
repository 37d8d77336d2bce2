// harbor: the client executable. See Usage() in app/options.cpp for the options and the exit
// statuses.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/harbor_run.h"
#include "app/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  harbor::app::ParseResult parsed = harbor::app::ParseOptions(args);
  if (parsed.options.help) {
    std::fputs(harbor::app::Usage().c_str(), stdout);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "harbor: %s (see --help)\n", parsed.error.c_str());
    return static_cast<int>(harbor::app::ExitStatus::Usage);
  }
  const int status = harbor::app::RunHarbor(parsed.options, std::cout);
  // The run is over and its closing line written: end here, without tearing down the
  // process-wide holders whose loads may still be in flight.
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
