#pragma once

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

class TabToCommaJob final : public LineMethod {
public:
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
};

inline JobPolicy tab_to_comma_policy() { return JobPolicy{}; }

} // namespace tabrino
