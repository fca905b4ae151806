#include "cli/cli_host.h"
#include "cli/commands.h"
#include "core/program.h"
#include "methods/reformat/reformat_run.h"
#include "methods/reformat/spec_file.h"

namespace tabrino::cli {

namespace {

// What Open ASCII file leaves in the grid: one row per field of the source's first
// record, then the empty rows. Only the number of fields is kept: nothing here
// shows the sampled rows, and a record may have millions of fields (the grid is
// kept short, see last_spec_row). False (with the message shown) when it cannot.
bool sample_source(const std::string& source, TextChoice choice, std::size_t& fields) {
    std::string error;
    if (count_first_record_fields(source, fields, error, choice) != Sample::Ok) {
        print_message(error);
        return false;
    }
    return true;
}

} // namespace

void reformat_command(CLI::App& command, int& status) {
    struct Args {
        CommonOptions common;
        std::string spec, source, output;
    };
    static Args args;
    command.description("Reformat the fields of a comma-delimited file by a spec (Asciiform)");
    add_common_options(command, args.common);
    command.add_option("--spec", args.spec, "Reformat spec file (.asc)")->required();
    command.add_option("--output", args.output,
                       "Output file, appended to (default: TEMP.TXT in the program folder, or in the "
                       "user's data folder when the program folder is not writable); an empty name is refused")
        ->check(file_name());
    command.add_option("SOURCE", args.source, "Comma-delimited source file")->required()->check(file_name());
    command.callback([&status] {
        // The source is read twice (sampled, then converted), so it must be a file.
        if (args.source == "-") {
            print_message("reformat reads its source twice and needs a file, not standard input.");
            status = 1;
            return;
        }
        ReformatRequest request;
        request.source = args.source;
        request.output = args.output.empty() ? output_folder() + "TEMP.TXT" : args.output;
        request.locale = FormatLocale::from_system();
        request.text = args.common.text();
        if (!sample_source(args.source, request.text, request.sampled_fields)) {
            status = 1;
            return;
        }
        // A file longer than the grid fills every row, as Open does; only a file
        // that cannot be read is refused.
        const std::size_t grid_rows = request.sampled_fields + kEmptyRowsAfterSample;
        SpecFileBeyond beyond;
        SpecFileRead read = read_spec_lines(args.spec, request.rows, grid_rows, &beyond);
        if (read == SpecFileRead::Unreadable) {
            print_message("Cannot read the spec file \"" + args.spec + "\".");
            status = 1;
            return;
        }
        if (beyond.filled_lines > 0)
            print_message(spec_lines_beyond_message(args.spec, grid_rows, beyond));
        CliHost host(args.common);
        ReformatSession session;
        JobResult r = session.run(host, request);
        host.finish(false);
        status = exit_status(r);
    });
}

} // namespace tabrino::cli
