/*
 * Defines the subcommand that wraps lines to a width. Parsing fills the static arguments, and the
 * callback then runs the job and passes its exit status back.
 */
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/utilities/wrap_text.h"

namespace tabrino::cli {

void wrap_command(CLI::App& command, int& status) {
    struct Args {
        CommonOptions common;
        std::string width, source, destination;
    };
    // Static, as the parser and the callback both use it after this function returns.
    static Args args;
    command.description("Wrap lines at blanks to a width (Wrapform)");
    add_common_options(command, args.common);
    command.add_option("--width", args.width, "Characters per line, as typed into the width box; at most 10^18")->required();
    command.add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    command.add_option("DESTINATION", args.destination,
                       "Destination file, missing or empty; - for standard output")
        ->required();
    command.callback([&status] {
        // The width is handed over as typed, with no number check by the parser.
        WrapTextJob job(args.width);
        status = run_command(args.common, {args.source, args.destination}, wrap_text_policy(), job);
    });
}

} // namespace tabrino::cli
