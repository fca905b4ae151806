#include "cli/cli_host.h"
#include "methods/delimited/combine_records.h"

namespace tabrino::cli {

namespace {

void setup(CLI::App& app, int& status) {
    static MethodArgs args;
    static std::string count;
    CLI::App* sub = add_method_command(app, "combine-records",
                                       "Join every N lines into one comma-separated record (Combrecords)", args);
    sub->add_option("--count,-n", count, "Lines per record, as typed into the window's Number of Records box")
        ->required();
    sub->callback([&status] {
        const double n = group_size_of(count);
        CombineRecordsJob job([n] { return n; });
        status = run_command(args, combine_records_policy(), job);
    });
}

[[maybe_unused]] const bool registered = register_command(50, setup);

} // namespace

} // namespace tabrino::cli
