#include "cli/cli_host.h"
#include "methods/delimited/vertical_listing.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        bool no_compress = false;
        std::string source, destination;
    };
    static Args args;
    CLI::App* sub = app.add_subcommand("vertical", "Comma-delimited to a vertical listing (Verticalform)");
    add_common_options(*sub, args.common);
    sub->add_flag("--no-compress", args.no_compress, "Give every field a line, empty fields too");
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination, "Destination file (appended to), - for standard output")
        ->required();
    sub->callback([&status] {
        VerticalListingJob job(!args.no_compress);
        status = run_command(args.common, {args.source, args.destination}, vertical_listing_policy(), job,
                             /*hasCounter=*/false);
    });
}

[[maybe_unused]] const bool registered = register_command(40, setup);

} // namespace

} // namespace tabrino::cli
