#include "cli/cli_host.h"
#include "methods/delimited/misc_to_comma.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        std::string delimiter, source, destination;
    };
    static Args args;
    CLI::App* sub = app.add_subcommand("misc2csv", "Any delimiter to comma-delimited (Misccon)");
    add_common_options(*sub, args.common);
    sub->add_option("--delimiter,-d", args.delimiter,
                    "The delimiter as typed into the window's box: Tab means the tab character, "
                    "any other text is itself the delimiter")
        ->required();
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination, "Destination file (appended to), - for standard output")
        ->required();
    sub->callback([&status] {
        MiscToCommaJob job(args.delimiter);
        status = run_command(args.common, {args.source, args.destination}, misc_to_comma_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(20, setup);

} // namespace

} // namespace tabrino::cli
