#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "cli/commands.h"
#include "core/program.h"

namespace {

struct Subcommand {
    const char* name;
    tabrino::cli::CommandSetup setup;
};

// The subcommands of the method list, in its order.
constexpr Subcommand kSubcommands[] = {
#define TABRINO_COMMAND(name, setup) {name, &tabrino::cli::setup},
#define TABRINO_NO_COMMAND
#define TABRINO_METHOD(window, caption, entry, placement, traits, WindowClass, command) command
#include "methods/method_list.h"
#undef TABRINO_METHOD
#undef TABRINO_NO_COMMAND
#undef TABRINO_COMMAND
};

} // namespace

int main(int argc, char** argv) {
    using namespace tabrino;
#ifdef __GLIBC__
    // Buffers grown for a long line or record go back to the system when freed.
    // By default glibc raises this threshold to the size of the first such buffer
    // freed, and later ones up to that size stay resident in the heap after use.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
    set_program(program_values_for(running_program_file()));

    CLI::App app{"Converts plain-text data files from one record layout into another, with the "
                 "engines of the Tabrino desktop program.",
                 "tabrino-cli"};
    app.set_version_flag("--version", program().application_name + " " + program().release_date);
    app.require_subcommand(1);
    int status = 0;
    for (const Subcommand& c : kSubcommands)
        c.setup(*app.add_subcommand(c.name), status);
    // A method the list does not hold is named as such: the parser would only
    // say that a method is missing.
    if (argc > 1 && argv[1][0] != '-' &&
        std::none_of(std::begin(kSubcommands), std::end(kSubcommands),
                     [&](const Subcommand& c) { return std::strcmp(c.name, argv[1]) == 0; })) {
        std::string names;
        for (const Subcommand& c : kSubcommands)
            names += std::string(names.empty() ? "" : ", ") + c.name;
        std::fprintf(stderr, "tabrino-cli: unknown method \"%s\"; the methods are %s.\nRun with --help for more information.\n",
                     argv[1], names.c_str());
        return 2;
    }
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
