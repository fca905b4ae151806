/*
 * Defines three fixed-width subcommands from one template, which takes the job class and the
 * function giving its policy as parameters. Each setup function supplies these with a description;
 * the template adds the arguments and a callback that runs the job after parsing.
 */
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/fixed/fixed_jobs.h"

namespace tabrino::cli {

namespace {

// The three fixed-width converters take the same arguments: --spec, SOURCE and
// DESTINATION; only the job and its policy differ.
template <typename Job, JobPolicy (*Policy)()>
void add_spec_command(CLI::App& command, int& status, const char* description) {
    struct Args {
        MethodArgs files;
        std::string spec;
    };
    // Each instantiation has its own static, so the three subcommands do not share their values. A
    // callback can use it without capturing it.
    static Args args;
    command.description(description);
    add_method_arguments(command, args.files);
    command.add_option("--spec", args.spec, "Fixed-width spec file; the record it describes may hold at most 1073741824 (1 GiB)")->required();
    command.callback([&status] {
        // Built inside the callback because the spec name is known only after parsing.
        Job job(args.spec);
        status = run_command(args.files, Policy(), job);
    });
}

} // namespace

void fixed2csv_command(CLI::App& command, int& status) {
    add_spec_command<FixedToCommaJob, fixed_to_comma_policy>(command, status,
                                                              "Fixed-width to comma-delimited (Fixedwform)");
}

void csv2fixed_command(CLI::App& command, int& status) {
    add_spec_command<CommaToFixedJob, comma_to_fixed_policy>(command, status,
                                                              "Comma-delimited to fixed-width (Conv2fix)");
}

void restructure_command(CLI::App& command, int& status) {
    add_spec_command<RestructureJob, restructure_policy>(command, status, "Fixed-width restructuring (FW_restr)");
}

} // namespace tabrino::cli
