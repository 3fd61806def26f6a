#pragma once

// Where the running program lives: the folder its settings file, pictures and
// pages are read from.

#include <string>

namespace sonavi::base {

// The folder of the running program with a trailing separator, or empty when
// it cannot be found (a file name built on it is then relative to the current
// folder).
std::string ProgramFolder();

}  // namespace sonavi::base
