#include "cli/cli_host.h"
#include "methods/delimited/html_rows.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        std::string source, destination;
    };
    static Args args;
    CLI::App* sub = app.add_subcommand("html", "Comma-delimited to HTML table rows (HTMLform)");
    add_common_options(*sub, args.common);
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination, "Destination file (appended to), - for standard output")
        ->required();
    sub->callback([&status] {
        HtmlRowsJob job;
        status = run_command(args.common, {args.source, args.destination}, html_rows_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(30, setup);

} // namespace

} // namespace tabrino::cli
