#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabrino {

inline constexpr std::string_view kApplicationName = "Tabrino 5.0";
inline constexpr std::string_view kReleaseDate = "(07-Feb-97)";

// The platform's path separator; the program folder always ends in it.
inline constexpr char kPathSeparator = '/';

// The program-wide values, fixed at start-up.
struct ProgramValues {
    std::string application_name{kApplicationName};
    std::string release_date{kReleaseDate};
    std::string program_folder; // ends in the separator
    std::string help_folder; // the help pages: program folder + program name + ".hlp"
};

// Derives the values from the program file's full path. The help pages are
// beside the program, or in share/tabrino/ next to its bin/ folder when installed.
ProgramValues program_values_for(std::string_view program_file);
// The full path of the running program file, from the operating system.
std::string running_program_file();

std::string with_trailing_separator(std::string folder);

// The values of this run, set once at start-up by the front end.
const ProgramValues& program();
void set_program(ProgramValues values);

// The user's own data folder for this program (the XDG data home, then
// "tabrino"), ending in the separator. The desktop's standard application data
// location names the same folder.
std::string user_data_folder();

// Where the program writes its own files (TEMP.TXT): the program folder while
// the user may write there, else the user's data folder, created when missing.
// Every front end and message takes the folder from here.
std::string output_folder();

// The folders whose Formats.txt extends the format list, in reading order: the
// program folder, then the output folder when that is another one.
std::vector<std::string> formats_folders();

} // namespace tabrino
