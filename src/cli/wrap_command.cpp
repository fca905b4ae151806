#include "cli/cli_host.h"
#include "methods/utilities/wrap_text.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        std::string width, source, destination;
    };
    static Args args;
    CLI::App* sub = app.add_subcommand("wrap", "Wrap lines at blanks to a width (Wrapform)");
    add_common_options(*sub, args.common);
    sub->add_option("--width", args.width, "Characters per line, as typed into the width box")->required();
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination,
                    "Destination file, missing or empty; - for standard output")
        ->required();
    sub->callback([&status] {
        WrapTextJob job(args.width);
        status = run_command(args.common, {args.source, args.destination}, wrap_text_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(83, setup);

} // namespace

} // namespace tabrino::cli
