/*
 * Runs the tab-to-comma conversion from a window: each execute() hands a new job and its policy to
 * runJob().
 */
#include "methods/delimited/tab_window.h"

#include "methods/delimited/tab_to_comma.h"

namespace tabrino {

TabWindow::TabWindow(QWidget* parent)
    : MethodWindow({QStringLiteral("Tabform"), QStringLiteral("Tab to Comma-Delimited")}, parent) {}

void TabWindow::execute() {
    TabToCommaJob job;
    runJob(tab_to_comma_policy(), job);
}

} // namespace tabrino
