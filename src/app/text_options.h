#pragma once

#include "core/text_format.h"

class QLabel;
class QWidget;

namespace tabrino {

// The encoding and line ends the user chose in the Options menu, for every run
// of every window; remembered between runs of the program.
TextChoice textChoice();
void setTextChoice(TextChoice choice);

// The small grey label ("Textformat") where a window shows the encoding and line
// ends its last run read the source by.
QLabel* newTextFormatLabel(QWidget* parent);

} // namespace tabrino
