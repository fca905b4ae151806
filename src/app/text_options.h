#pragma once

#include "core/text_format.h"

namespace tabrino {

// The encoding and line ends the user chose in the Options menu, for every run
// of every window; remembered between runs of the program.
TextChoice textChoice();
void setTextChoice(TextChoice choice);

} // namespace tabrino
