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

// Appends the chosen file's bytes and CR LF to the work file: exactly the
// length the chosen file had when the copy started, in chunks, so the work
// file itself can be chosen (it doubles). The bytes go as they are, whatever the
// file's encoding, mark or line ends: the work file is a concatenation, not a
// conversion. Returns the failure's description, empty when the append succeeded.

// One Proceed after the dialog: the append question for a non-empty work file,
// the append, then the completion message or the failure's description.
// Refused: the question was declined or a file could not be opened; Completed:
// appended; Failed: reading or writing failed part way.
JobResult combine_file(JobHost& host, const CombineFiles& files);

} // namespace tabrino
