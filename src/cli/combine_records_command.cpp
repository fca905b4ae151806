#include "cli/cli_host.h"
#include "methods/delimited/combine_records.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        std::string count, source, destination;
    };
    static Args args;
    CLI::App* sub = app.add_subcommand("combine-records",
                                       "Join every N lines into one comma-separated record (Combrecords)");
    add_common_options(*sub, args.common);
    sub->add_option("--count,-n", args.count,
                    "Lines per record, as typed into the window's Number of Records box")
        ->required();
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination, "Destination file (appended to), - for standard output")
        ->required();
    sub->callback([&status] {
        const double n = group_size_of(args.count);
        CombineRecordsJob job([n] { return n; });
        status = run_command(args.common, {args.source, args.destination}, combine_records_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(50, setup);

} // namespace

} // namespace tabrino::cli
