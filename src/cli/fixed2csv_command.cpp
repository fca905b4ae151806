/*
 * Defines the fixed-width to comma-delimited subcommand and hands its setup function over for
 * registration. The setup binds the options to static storage, and the callback builds and runs
 * the job once they are parsed.
 */
#include "cli/cli_host.h"
#include "methods/fixed/fixed_jobs.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        std::string spec, source, destination;
    };
    // Must outlive this call, since parsing fills it later.
    static Args args;
    CLI::App* sub = app.add_subcommand("fixed2csv", "Fixed-width to comma-delimited (Fixedwform)");
    add_common_options(*sub, args.common);
    sub->add_option("--spec", args.spec, "Fixed-width specification file")->required();
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination, "Destination file (appended to), - for standard output")
        ->required();
    sub->callback([&status] {
        FixedToCommaJob job(args.spec);
        status = run_command(args.common, {args.source, args.destination}, fixed_to_comma_policy(), job);
    });
}

// The initializer does the work, before main starts; the variable itself is not read.
[[maybe_unused]] const bool registered = register_command(70, setup);

} // namespace

} // namespace tabrino::cli
