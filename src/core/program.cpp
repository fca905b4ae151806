/*
 * Works out where the running program lives and which folders its help pages, output and formats
 * use. The path of the executable is split into a folder and a name, and the values made from them
 * are kept in one process-wide object, built on first use unless replaced. The output folder is
 * chosen from that object at each call, falling back to a per-user data folder when the program's
 * own cannot be written. Folder values end with a separator, so callers append file names
 * directly.
 */
#include "core/program.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tabrino {

std::string with_trailing_separator(std::string folder) {
    if (folder.empty() || folder.back() != kPathSeparator)
        folder.push_back(kPathSeparator);
    return folder;
}

// For "/usr/bin/tabrino" the folder is "/usr/bin/" and the help "/usr/bin/tabrino.hlp"; a bare or
// empty name gives "./".
ProgramValues program_values_for(std::string_view program_file) {
    ProgramValues v;
    std::size_t slash = program_file.rfind(kPathSeparator);
    std::string_view folder = slash == std::string_view::npos ? std::string_view(".")
                                                              : program_file.substr(0, slash);
    if (slash == 0)
        folder = program_file.substr(0, 1); // the root keeps its one separator
    std::string_view name =
        slash == std::string_view::npos ? program_file : program_file.substr(slash + 1);
    // Only the last extension goes: "a.b.c" becomes "a.b". A leading dot alone is part of the
    // name.
    if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    v.program_folder = with_trailing_separator(std::string(folder));
    v.help_folder = v.program_folder + std::string(name) + ".hlp";
    // An installed program keeps its help pages with its shared data
    // (bin/../share/tabrino/), not beside itself.
    struct stat st {};
    const std::string shared = v.program_folder + "../share/tabrino/" + std::string(name) + ".hlp";
    // The order matters: st must hold the result for the shared folder when S_ISDIR looks at it.
    if (::stat(v.help_folder.c_str(), &st) != 0 && ::stat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        v.help_folder = shared;
    return v;
}

namespace {
ProgramValues& current() {
    static ProgramValues values = program_values_for(running_program_file());
    return values;
}
} // namespace

const ProgramValues& program() { return current(); }
// References handed out by program() see the new values too, since the one object is assigned in
// place.
void set_program(ProgramValues values) { current() = std::move(values); }

std::string user_data_folder() {
    // The XDG rule: an absolute XDG_DATA_HOME, else ~/.local/share.
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == kPathSeparator)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return with_trailing_separator(with_trailing_separator(base) + "tabrino");
}

namespace {
// Creates a folder and the folders above it; an existing one is fine.
void make_folders(const std::string& folder) {
    // Starts at 1 so that the leading separator of an absolute path does not yield an empty name:
    // "/a/b/" tries "/a", "/a/b", then "/a/b/", which already exists.
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == kPathSeparator) {
            std::string part = folder.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return;
        }
    }
}
} // namespace

std::string output_folder() {
    const std::string& folder = program().program_folder;
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return folder;
    std::string data = user_data_folder();
    // A failure to create it shows when the file in it is opened.
    make_folders(data);
    return data;
}

std::vector<std::string> formats_folders() {
    std::vector<std::string> folders{program().program_folder};
    std::string out = output_folder();
    // The two are equal when the program's folder is writable; it is then listed once.
    if (out != folders.front())
        folders.push_back(std::move(out));
    return folders;
}

std::string running_program_file() {
    char buf[PATH_MAX];
    // readlink() writes no terminating zero, so the length comes from n.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

} // namespace tabrino
