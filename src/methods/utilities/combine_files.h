#pragma once

#include <string>
#include <string_view>

#include "core/job.h"

namespace tabrino {

namespace text {
inline constexpr std::string_view kWorkfileName = "WORKFILE.TXT";
inline constexpr std::string_view kAppendWorkfileQuestion = "WORKFILE.TXT is not empty.  OK to APPEND?";
inline constexpr std::string_view kAppendWorkfileTitle = "APPEND";
} // namespace text

// WORKFILE.TXT in the program folder.
std::string workfile_path();

// The window's instruction text, naming the program folder (given upper-cased).
std::string combine_instructions(std::string_view folder_upper);

// The two files of one append, with the forms the completion message shows
// (upper case; a window upper-cases them in the display's character set).
struct CombineFiles {
    std::string chosen;
    std::string workfile;
    std::string chosen_shown;
    std::string workfile_shown;
};
// Shown forms upper-cased byte by byte.
CombineFiles combine_files_for(std::string chosen, std::string workfile);

std::string combine_done_text(const CombineFiles& f);

// One Proceed after the dialog: the append question for a non-empty work file,
// the append, then the completion message or the failure's description. The
// chosen file's bytes go as they are, whatever the file's encoding, mark or line
// ends, followed by CR LF: the work file is a concatenation, not a conversion.
// A regular file is copied with the length it had when the copy started (the
// work file itself can be chosen: it doubles); a pipe or device to its end.
// Refused: the question was declined or a file could not be opened; Completed:
// appended; Failed: reading or writing failed part way; Stopped: the host's stop
// request was seen between chunks (the message says how much was appended).
JobResult combine_file(JobHost& host, const CombineFiles& files);

} // namespace tabrino
