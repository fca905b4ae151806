#pragma once

#include <span>

#include "core/job.h"

namespace tabrino {

// Writes one record's fields as an HTML table row: "<TR>", CR LF, a tab, a
// "<TD>...</TD>" cell per field, CR LF, "</TR>", CR LF. Nothing is escaped.
void write_html_row(std::span<const Field> fields, RecordWriter& out);

// HTMLform: comma-delimited records to HTML table rows.
class HtmlRowsJob final : public LineMethod {
public:
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
};

inline JobPolicy html_rows_policy() { return JobPolicy{}; }

} // namespace tabrino
