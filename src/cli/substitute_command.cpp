#include "cli/cli_host.h"
#include "methods/utilities/substitute.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        std::string from, to, source, destination;
    };
    static Args args;
    CLI::App* sub = app.add_subcommand("substitute", "Replace one string by another in every line (Substitution)");
    add_common_options(*sub, args.common);
    sub->add_option("--from", args.from, "The FROM string, exactly as typed")->required();
    sub->add_option("--to", args.to, "The TO string, exactly as typed (default: empty, which asks first)");
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination,
                    "Destination file, missing or empty; - for standard output")
        ->required();
    sub->callback([&status] {
        SubstituteJob job(args.from, args.to);
        status = run_command(args.common, {args.source, args.destination}, substitute_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(82, setup);

} // namespace

} // namespace tabrino::cli
