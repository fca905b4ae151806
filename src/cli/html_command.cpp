/*
 * Binds the arguments of the HTML rows subcommand to static storage and, once they are parsed,
 * runs the job and stores its exit status.
 */
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/delimited/html_rows.h"

namespace tabrino::cli {

void html_command(CLI::App& command, int& status) {
    static MethodArgs args;
    command.description("Comma-delimited to HTML table rows (HTMLform)");
    add_method_arguments(command, args);
    command.callback([&status] {
        HtmlRowsJob job;
        status = run_command(args, html_rows_policy(), job);
    });
}

} // namespace tabrino::cli
