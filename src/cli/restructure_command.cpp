/*
 * Defines the subcommand that converts between fixed-width layouts and registers its setup
 * function. Parsing fills the static arguments, then the callback builds the job from the spec
 * name and stores the exit status.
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
    // The callback reads this after the setup function has returned, so it cannot be a local on
    // the stack.
    static Args args;
    CLI::App* sub = app.add_subcommand("restructure", "One fixed-width layout into another (FW_restr)");
    add_common_options(*sub, args.common);
    sub->add_option("--spec", args.spec, "Fixed-width specification file")->required();
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination, "Destination file (appended to), - for standard output")
        ->required();
    sub->callback([&status] {
        RestructureJob job(args.spec);
        status = run_command(args.common, {args.source, args.destination}, restructure_policy(), job);
    });
}

// Initialized before main starts, which is what triggers the registration.
[[maybe_unused]] const bool registered = register_command(72, setup);

} // namespace

} // namespace tabrino::cli
