/*
 * Hands the command line and the standard streams to RunSonaviSim.
 */
#include <iostream>

#include "scenario_runner.h"

int main(int argc, char** argv) {
  return sonavi::tools::RunSonaviSim(argc, argv, std::cout, std::cerr);
}
