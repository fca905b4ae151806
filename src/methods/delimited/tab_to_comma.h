#pragma once

#include <cstdint>
#include <string_view>

#include "core/job.h"

namespace tabrino {

// Writes one tab-separated line as quoted, comma-separated pieces. A tab at the
// end of the line gives no empty last piece; an empty line gives an empty record.
void write_tab_as_comma(std::string_view line, RecordWriter& out);

// Writes the text in double quotes with each separator byte replaced by
// quote, comma, quote, then CR LF: the common core of the delimiter conversions.
void write_quoted_pieces(std::string_view text, char separator, RecordWriter& out);
// The same with the portable copy, whatever the CPU offers; for tests.
void write_quoted_pieces_portable(std::string_view text, char separator, RecordWriter& out);

// How a run of lines is quoted: as write_quoted_pieces() quotes one line, the
// line ends being CR (an LF right after it part of the line end) or, by LF line
// ends, LF (a CR right before it part of the line end).
struct LineQuoting {
    char separator = '\t'; // neither CR nor LF
    bool lf_ends = false;
    // A separator at the end of a line gives no empty last piece.
    bool drop_last_separator = false;
    // An empty line gives an empty record, not "".
    bool empty_line_bare = false;
};

// Writes the lines of `text` as write_quoted_pieces() writes each (a last line
// without its line end too); returns how many there were. `portable` takes the
// portable copy, whatever the CPU offers (for tests).
std::uint64_t write_quoted_lines(std::string_view text, const LineQuoting& how, RecordWriter& out,
                                 bool portable = false);

// A line method's run (see JobMethod::convert_run) for a method that writes
// each line by write_quoted_lines(): the lines lying whole in the source's
// buffer are converted in passes, each of whole records, that never make the
// writer's buffer grow. A line longer than a pass is left to the frame.
RecordRun convert_quoted_run(JobContext& ctx, const RunStart& start, const LineQuoting& how);

class TabToCommaJob final : public LineMethod {
public:
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
    bool light_runs() const override { return true; }
};

inline JobPolicy tab_to_comma_policy() { return JobPolicy{}; }

} // namespace tabrino
