#include "cli/cli_host.h"
#include "methods/delimited/tab_to_comma.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    static MethodArgs args;
    CLI::App* sub = add_method_command(app, "tab2csv", "Tab-separated to comma-delimited (Tabform)", args);
    sub->callback([&status] {
        TabToCommaJob job;
        status = run_command(args, tab_to_comma_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(10, setup);

} // namespace

} // namespace tabrino::cli
