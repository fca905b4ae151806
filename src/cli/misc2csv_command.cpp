/*
 * Defines the subcommand that turns text with a chosen delimiter into comma-delimited text,
 * running the job after parsing.
 */
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/delimited/misc_to_comma.h"

namespace tabrino::cli {

void misc2csv_command(CLI::App& command, int& status) {
    static MethodArgs args;
    static std::string delimiter;
    command.description("Any delimiter to comma-delimited (Misccon)");
    add_method_arguments(command, args);
    command
        .add_option("--delimiter,-d", delimiter,
                    "The delimiter as typed into the window's box: Tab means the tab character, "
                    "any other text is itself the delimiter")
        ->required();
    command.callback([&status] {
        // The delimiter is passed on as typed; the word Tab is not translated here.
        MiscToCommaJob job(delimiter);
        status = run_command(args, misc_to_comma_policy(), job);
    });
}

} // namespace tabrino::cli
