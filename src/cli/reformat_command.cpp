#include "cli/cli_host.h"
#include "core/line_reader.h"
#include "core/program.h"
#include "methods/reformat/reformat_run.h"
#include "methods/reformat/spec_file.h"

namespace tabrino::cli {

namespace {

// What Open ASCII file leaves in the grid: one row per field of the source's first
// record, then the empty rows. False (with the message shown) when it cannot.
bool sample_source(const std::string& source, std::vector<SpecRow>& rows) {
    std::string error;
    auto file = open_for_reading(source, error);
    if (!file) {
        print_message("Cannot open the source file \"" + source + "\": " + error + ".");
        return false;
    }
    LineReader reader(std::move(*file), 64 * 1024);
    std::string_view line;
    if (!reader.next_line(line)) {
        print_message(reader.error().empty() ? "The source file \"" + source + "\" is empty."
                                             : reader.error());
        return false;
    }
    FieldSplitter splitter;
    std::vector<Field> fields;
    if (splitter.split(line, reader, fields) != SplitResult::Ok) {
        print_message(std::string(text::kOpenQuotedField));
        return false;
    }
    rows = sampled_rows(fields);
    return true;
}

void setup(CLI::App& app, int& status) {
    struct Args {
        CommonOptions common;
        std::string spec, source, output;
    };
    static Args args;
    CLI::App* sub = app.add_subcommand(
        "reformat", "Reformat the fields of a comma-delimited file by a spec (Asciiform)");
    add_common_options(*sub, args.common);
    sub->add_option("--spec", args.spec, "Reformat spec file (.asc)")->required();
    sub->add_option("--output", args.output,
                    "Output file, appended to (default: TEMP.TXT in the program folder)");
    sub->add_option("SOURCE", args.source, "Comma-delimited source file")->required();
    sub->callback([&status] {
        // The source is read twice (sampled, then converted), so it must be a file.
        if (args.source == "-") {
            print_message("reformat reads its source twice and needs a file, not standard input.");
            status = 1;
            return;
        }
        ReformatRequest request;
        request.source = args.source;
        request.output = args.output.empty() ? program().program_folder + "TEMP.TXT" : args.output;
        request.locale = FormatLocale::from_system();
        if (!sample_source(args.source, request.rows)) {
            status = 1;
            return;
        }
        // A file longer than the grid fills every row, as Open does; only a file
        // that cannot be read is refused.
        if (read_spec_file(args.spec, request.rows) == SpecFileRead::Unreadable) {
            print_message("Cannot read the spec file \"" + args.spec + "\".");
            status = 1;
            return;
        }
        CliHost host(args.common);
        ReformatSession session;
        JobResult r = session.run(host, request);
        host.finish(false);
        status = exit_status(r);
    });
}

[[maybe_unused]] const bool registered = register_command(60, setup);

} // namespace

} // namespace tabrino::cli
