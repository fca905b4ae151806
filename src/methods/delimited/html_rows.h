#pragma once

#include "core/job.h"

namespace tabrino {

// Writes one record's fields as an HTML table row: "<TR>", CR LF, a tab, a
// "<TD>...</TD>" cell per field, CR LF, "</TR>", CR LF. Nothing is escaped.
void write_html_row(const FieldIndex& fields, RecordWriter& out);

// HTMLform: comma-delimited records to HTML table rows.
class HtmlRowsJob final : public LineMethod {
public:
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;

private:
    FieldIndex fields_;
};

inline JobPolicy html_rows_policy() { return JobPolicy{}; }

} // namespace tabrino
