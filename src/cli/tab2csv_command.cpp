#include "cli/cli_host.h"
#include "methods/delimited/tab_to_comma.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        std::string source, destination;
    };
    static Args args;
    CLI::App* sub = app.add_subcommand("tab2csv", "Tab-separated to comma-delimited (Tabform)");
    add_common_options(*sub, args.common);
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination, "Destination file (appended to), - for standard output")
        ->required();
    sub->callback([&status] {
        TabToCommaJob job;
        status = run_command(args.common, {args.source, args.destination}, tab_to_comma_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(10, setup);

} // namespace

} // namespace tabrino::cli
