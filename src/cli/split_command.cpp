/*
 * Defines the subcommand that cuts a file into records of a fixed length. The setup binds the
 * options to static storage; the callback runs the job after parsing and leaves the exit status in
 * the caller's variable.
 */
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/utilities/split_file.h"

namespace tabrino::cli {

void split_command(CLI::App& command, int& status) {
    struct Args {
        CommonOptions common;
        std::string length, source, destination;
    };
    static Args args;
    command.description("Cut a file's bytes into records of a fixed length (Splitform)");
    add_common_options(command, args.common);
    command.add_option("--length", args.length,
                       "Record length in bytes (characters in a UTF-8 file), as typed into the record length box; "
                       "at most 1073741824 (1 GiB), the most one record may hold")
        ->required();
    command.add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    command.add_option("DESTINATION", args.destination,
                       "Destination file, missing or empty; - for standard output")
        ->required();
    command.callback([&status] {
        // The length goes to the job as text; the parser only makes sure that the option is given,
        // not that it is a number.
        SplitFileJob job(args.length);
        status = run_command(args.common, {args.source, args.destination}, split_file_policy(), job);
    });
}

} // namespace tabrino::cli
