/*
 * Sets up a window that adds no inputs and runs a new HTML row job per execution.
 */
#include "methods/delimited/html_window.h"

#include "methods/delimited/html_rows.h"

namespace tabrino {

HtmlWindow::HtmlWindow(QWidget* parent)
    : MethodWindow({QStringLiteral("HTMLform"), QStringLiteral("HTML Table Tags")}, parent) {}

void HtmlWindow::execute() {
    HtmlRowsJob job;
    runJob(html_rows_policy(), job);
}

} // namespace tabrino
