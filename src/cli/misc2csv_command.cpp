#include "cli/cli_host.h"
#include "methods/delimited/misc_to_comma.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    static MethodArgs args;
    static std::string delimiter;
    CLI::App* sub = add_method_command(app, "misc2csv", "Any delimiter to comma-delimited (Misccon)", args);
    sub->add_option("--delimiter,-d", delimiter,
                    "The delimiter as typed into the window's box: Tab means the tab character, "
                    "any other text is itself the delimiter")
        ->required();
    sub->callback([&status] {
        MiscToCommaJob job(delimiter);
        status = run_command(args, misc_to_comma_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(20, setup);

} // namespace

} // namespace tabrino::cli
