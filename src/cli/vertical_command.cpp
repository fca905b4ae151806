#include "cli/cli_host.h"
#include "methods/delimited/vertical_listing.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    static MethodArgs args;
    static bool no_compress = false;
    CLI::App* sub =
        add_method_command(app, "vertical", "Comma-delimited to a vertical listing (Verticalform)", args);
    sub->add_flag("--no-compress", no_compress, "Give every field a line, empty fields too");
    sub->callback([&status] {
        VerticalListingJob job(!no_compress);
        status = run_command(args, vertical_listing_policy(), job, /*hasCounter=*/false);
    });
}

[[maybe_unused]] const bool registered = register_command(40, setup);

} // namespace

} // namespace tabrino::cli
