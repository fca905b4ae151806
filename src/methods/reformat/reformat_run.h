#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/job.h"
#include "methods/reformat/picture_format.h"
#include "methods/reformat/reformat_spec.h"

namespace tabrino {

namespace text {
inline constexpr std::string_view kTempNotEmpty =
    " is not empty.  OK to append?  To delete the file, choose Delete from the File menu.";
inline constexpr std::string_view kTempTitle = "TEMP.TXT";
inline constexpr std::string_view kReformatAbortQuestion = "OK to abort the process?";
inline constexpr std::string_view kSavedIn = "The converted file has been saved in ";
inline constexpr std::string_view kViewFromFileMenu = ".  You can view it from the File menu.";
inline constexpr std::string_view kNonNumeric = "Non-numeric field in numeric designated field (";
} // namespace text

// What the reformatting window shows besides the job host's boxes and pointer.
class ReformatView {
public:
    virtual void show_stop_button(bool visible) = 0;
    virtual void hide_progress() = 0;

protected:
    ~ReformatView() = default;
};

struct ReformatRequest {
    std::string source;
    // TEMP.TXT in the program folder for the window; the command line may name another.
    std::string output;
    // The grid's data rows as they stand when Execute is pressed.
    std::vector<SpecRow> rows;
    FormatLocale locale;
};

// The question before appending to a non-empty output and the message at the end;
// both name the output file, which is the program folder and TEMP.TXT in the window.
Message output_append_question(const std::string& output);
Message reformat_end_message(const std::string& output);

// The reformatting window's run. One session per window: it keeps the last row L
// between runs, as a run with an empty spec falls back on it.
class ReformatSession {
public:
    std::size_t last_row() const { return last_row_; }

    // Appends one reformatted record per non-blank source record to the output.
    // A stop request left over from an earlier run is cleared at the start.
    JobResult run(JobHost& host, const ReformatRequest& request, ReformatView* view = nullptr);

private:
    std::size_t last_row_ = 0;
};

} // namespace tabrino
