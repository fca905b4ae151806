/*
 * Defines the tab-separated to comma-delimited subcommand, whose callback runs the job after
 * parsing and stores the exit status.
 */
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/delimited/tab_to_comma.h"

namespace tabrino::cli {

void tab2csv_command(CLI::App& command, int& status) {
    static MethodArgs args;
    command.description("Tab-separated to comma-delimited (Tabform)");
    add_method_arguments(command, args);
    command.callback([&status] {
        TabToCommaJob job;
        status = run_command(args, tab_to_comma_policy(), job);
    });
}

} // namespace tabrino::cli
