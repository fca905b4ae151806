#include "core/program.h"

#include <climits>
#include <unistd.h>

namespace tabrino {

std::string with_trailing_separator(std::string folder) {
    if (folder.empty() || folder.back() != kPathSeparator)
        folder.push_back(kPathSeparator);
    return folder;
}

ProgramValues program_values_for(std::string_view program_file) {
    ProgramValues v;
    std::size_t slash = program_file.rfind(kPathSeparator);
    std::string_view folder = slash == std::string_view::npos ? std::string_view(".")
                                                              : program_file.substr(0, slash);
    if (slash == 0)
        folder = program_file.substr(0, 1); // the root keeps its one separator
    std::string_view name =
        slash == std::string_view::npos ? program_file : program_file.substr(slash + 1);
    if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    v.program_folder = with_trailing_separator(std::string(folder));
    v.help_file = v.program_folder + std::string(name) + ".hlp";
    return v;
}

namespace {
ProgramValues& current() {
    static ProgramValues values = program_values_for(running_program_file());
    return values;
}
} // namespace

const ProgramValues& program() { return current(); }
void set_program(ProgramValues values) { current() = std::move(values); }

std::string running_program_file() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

} // namespace tabrino
