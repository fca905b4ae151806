/*
 * Defines the vertical listing subcommand, which runs its job once the arguments are parsed.
 */
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/delimited/vertical_listing.h"

namespace tabrino::cli {

void vertical_command(CLI::App& command, int& status) {
    static MethodArgs args;
    static bool no_compress = false;
    command.description("Comma-delimited to a vertical listing (Verticalform)");
    add_method_arguments(command, args);
    command.add_flag("--no-compress", no_compress, "Give every field a line, empty fields too");
    command.callback([&status] {
        // The flag is inverted: without --no-compress the job gets true.
        VerticalListingJob job(!no_compress);
        // With false, finish prints no "Counter:" line.
        status = run_command(args, vertical_listing_policy(), job, /*hasCounter=*/false);
    });
}

} // namespace tabrino::cli
