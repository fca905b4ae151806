#include "cli/cli_host.h"
#include "cli/commands.h"
#include "methods/utilities/combine_files.h"

namespace tabrino::cli {

void combine_files_command(CLI::App& command, int& status) {
    struct Args {
        CommonOptions common;
        std::string workfile;
        std::vector<std::string> files;
    };
    static Args args;
    command.description("Append whole files to the work file (Combine)");
    add_common_options(command, args.common);
    command.add_option("--workfile", args.workfile,
                       "The work file (default: WORKFILE.TXT in the program folder, or in the user's data "
                       "folder when the program folder is not writable); an empty name is refused")
        ->check(file_name());
    command.add_option("FILE", args.files, "Files to append, in turn; one Proceed each")
        ->required()
        ->check(file_name());
    command.callback([&status] {
        const std::string work = args.workfile.empty() ? workfile_path() : args.workfile;
        CliHost host(args.common);
        status = 0;
        // Each file is one Proceed; the first that does not complete ends the
        // command, and the files before it stay appended. Ctrl-C stops inside
        // the file in hand, or before the next one.
        for (const std::string& file : args.files) {
            if (host.stop_state() != StopState::None) {
                print_message("Stopped: \"" + file + "\" and the files after it were not appended.");
                JobResult stopped;
                stopped.outcome = JobResult::Outcome::Stopped;
                status = exit_status(stopped);
                break;
            }
            int s = exit_status(combine_file(host, combine_files_for(file, work)));
            if (s != 0) {
                status = s;
                break;
            }
        }
        host.finish(false);
    });
}

} // namespace tabrino::cli
