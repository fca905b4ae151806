#include "cli/cli_host.h"
#include "methods/delimited/html_rows.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    static MethodArgs args;
    CLI::App* sub = add_method_command(app, "html", "Comma-delimited to HTML table rows (HTMLform)", args);
    sub->callback([&status] {
        HtmlRowsJob job;
        status = run_command(args, html_rows_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(30, setup);

} // namespace

} // namespace tabrino::cli
