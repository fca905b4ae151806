#include "cli/cli_host.h"
#include "methods/utilities/split_file.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        std::string length, source, destination;
    };
    static Args args;
    CLI::App* sub = app.add_subcommand("split", "Cut a file's bytes into records of a fixed length (Splitform)");
    add_common_options(*sub, args.common);
    sub->add_option("--length", args.length,
                    "Record length in bytes (characters in a UTF-8 file), as typed into the record length box")
        ->required();
    sub->add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    sub->add_option("DESTINATION", args.destination,
                    "Destination file, missing or empty; - for standard output")
        ->required();
    sub->callback([&status] {
        SplitFileJob job(args.length);
        status = run_command(args.common, {args.source, args.destination}, split_file_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(81, setup);

} // namespace

} // namespace tabrino::cli
