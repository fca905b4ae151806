#include "cli/cli_host.h"
#include "methods/fixed/fixed_jobs.h"

namespace tabrino::cli {

namespace {

// The three fixed-width converters take the same arguments: --spec, SOURCE and
// DESTINATION; only the job and its policy differ.
template <typename Job, JobPolicy (*Policy)()>
void add_spec_command(CLI::App& app, int& status, const char* name, const char* description) {
    struct Args {
        MethodArgs files;
        std::string spec;
    };
    static Args args;
    CLI::App* sub = add_method_command(app, name, description, args.files);
    sub->add_option("--spec", args.spec, "Fixed-width spec file")->required();
    sub->callback([&status] {
        Job job(args.spec);
        status = run_command(args.files, Policy(), job);
    });
}

void setup_fixed_to_comma(CLI::App& app, int& status) {
    add_spec_command<FixedToCommaJob, fixed_to_comma_policy>(
        app, status, "fixed2csv", "Fixed-width to comma-delimited (Fixedwform)");
}

void setup_comma_to_fixed(CLI::App& app, int& status) {
    add_spec_command<CommaToFixedJob, comma_to_fixed_policy>(
        app, status, "csv2fixed", "Comma-delimited to fixed-width (Conv2fix)");
}

void setup_restructure(CLI::App& app, int& status) {
    add_spec_command<RestructureJob, restructure_policy>(
        app, status, "restructure", "Fixed-width restructuring (FW_restr)");
}

[[maybe_unused]] const bool registered = register_command(70, setup_fixed_to_comma) &&
                                         register_command(71, setup_comma_to_fixed) &&
                                         register_command(72, setup_restructure);

} // namespace

} // namespace tabrino::cli
