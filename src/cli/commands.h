#pragma once

#include <CLI/CLI.hpp>

namespace tabrino::cli {

// Gives a method's subcommand, made under its name in the method list, its
// description, options and run; the run leaves its exit status in `exitStatus`.
using CommandSetup = void (*)(CLI::App& command, int& exitStatus);

// One per method list row with a subcommand, defined in that method's command file.
#define TABRINO_COMMAND(name, setup) void setup(CLI::App& command, int& exitStatus);
#define TABRINO_NO_COMMAND
#define TABRINO_METHOD(window, caption, entry, placement, traits, WindowClass, command) command
#include "methods/method_list.h"
#undef TABRINO_METHOD
#undef TABRINO_NO_COMMAND
#undef TABRINO_COMMAND

} // namespace tabrino::cli
