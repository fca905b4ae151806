#pragma once

#include <string>
#include <string_view>

#include "core/job.h"

namespace tabrino {

namespace text {
inline constexpr std::string_view kSpecifyDelimiter = "Please specify the delimiter character(s).";
inline constexpr std::string_view kDelimiterHasSpaces = "The delimiter includes spaces.  OK to proceed.";
} // namespace text

// The delimiter a box text stands for: the word "Tab" (exactly so) is the tab
// character, any other text is itself the delimiter.
std::string delimiter_for(std::string_view box_text);

// Writes one line with every delimiter replaced by quote, comma, quote and a
// quote at both ends. The search goes on behind each replaced delimiter, so
// overlapping occurrences are not found; an empty line gives "". The delimiter
// must not be empty.
void write_delimited_as_comma(std::string_view line, std::string_view delimiter, RecordWriter& out);

// Misccon: any delimiter to comma-delimited. Its checks ask about an empty
// delimiter and one with spaces. The box text comes as typed (UTF-8 from the
// window, the argument bytes from the command line); the delimiter is searched
// as the run's file bytes, through the Windows-1252 table in a Western file.
class MiscToCommaJob final : public LineMethod {
public:
    explicit MiscToCommaJob(std::string box_text)
        : box_text_(std::move(box_text)), delimiter_(delimiter_for(box_text_)) {}
    void use_text(const TextFormat& text) override;
    bool check(JobHost& host) override;
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
    bool light_runs() const override { return true; }

private:
    std::string box_text_;
    std::string delimiter_;
    // Why the file cannot hold the delimiter; empty when it can.
    std::string refused_;
};

inline JobPolicy misc_to_comma_policy() { return JobPolicy{}; }

} // namespace tabrino
