/*
 * Defines the subcommand that replaces one string by another. The options land in static storage
 * during parsing, and the callback then runs the job with both strings and stores its exit status.
 */
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/utilities/substitute.h"

namespace tabrino::cli {

void substitute_command(CLI::App& command, int& status) {
    struct Args {
        CommonOptions common;
        std::string from, to, source, destination;
    };
    static Args args;
    command.description("Replace one string by another in every line (Substitution)");
    add_common_options(command, args.common);
    command.add_option("--from", args.from, "The FROM string, exactly as typed")->required();
    command.add_option("--to", args.to, "The TO string, exactly as typed (default: empty, which asks first)");
    command.add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    command.add_option("DESTINATION", args.destination,
                       "Destination file, missing or empty; - for standard output")
        ->required();
    command.callback([&status] {
        // Without --to the second string stays empty, so the job sees no difference between a
        // missing TO and one given as empty.
        SubstituteJob job(args.from, args.to);
        status = run_command(args.common, {args.source, args.destination}, substitute_policy(), job);
    });
}

} // namespace tabrino::cli
