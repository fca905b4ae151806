/*
 * Defines the subcommand that joins lines into records; its callback runs after parsing, when the
 * count text is filled in.
 */
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/delimited/combine_records.h"

namespace tabrino::cli {

void combine_records_command(CLI::App& command, int& status) {
    // Static because the parser writes into these variables after this function has returned.
    static MethodArgs args;
    static std::string count;
    command.description("Join every N lines into one comma-separated record (Combrecords)");
    add_method_arguments(command, args);
    command.add_option("--count,-n", count, "Lines per record, as typed into the window's Number of Records box; at most 10^18")
        ->required();
    command.callback([&status] {
        const double n = group_size_of(count);
        // The job takes a function for the count; this one returns the number worked out once
        // above.
        CombineRecordsJob job([n] { return n; });
        status = run_command(args, combine_records_policy(), job);
    });
}

} // namespace tabrino::cli
