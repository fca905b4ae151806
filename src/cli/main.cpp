#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>

#include "cli/cli_host.h"
#include "core/program.h"

namespace tabrino::cli {
std::map<int, CommandSetup>& commands();
}

int main(int argc, char** argv) {
    using namespace tabrino;
    set_program(program_values_for(running_program_file()));

    CLI::App app{"Converts plain-text data files from one record layout into another, with the "
                 "engines of the Tabrino desktop program.",
                 "tabrino-cli"};
    app.set_version_flag("--version", program().application_name + " " + program().release_date);
    app.require_subcommand(1);
    int status = 0;
    for (auto& [order, setup] : cli::commands())
        setup(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    return status;
}
