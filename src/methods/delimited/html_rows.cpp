#include "methods/delimited/html_rows.h"

namespace tabrino {

void write_html_row(std::span<const Field> fields, RecordWriter& out) {
    constexpr std::string_view kOpen("<TR>\r\n\t", 7), kCell("<TD>", 4), kCellEnd("</TD>", 5),
        kClose("\r\n</TR>\r\n", 9);
    // One reservation for the row: a write per piece costs more than the copy on short fields.
    std::size_t size = kOpen.size() + kClose.size() + fields.size() * (kCell.size() + kCellEnd.size());
    for (const Field& f : fields)
        size += f.text.size();
    char* const start = out.reserve(size);
    char* o = RecordWriter::copy(start, kOpen);
    for (const Field& f : fields) {
        o = RecordWriter::copy(o, kCell);
        o = RecordWriter::copy(o, f.text);
        o = RecordWriter::copy(o, kCellEnd);
    }
    o = RecordWriter::copy(o, kClose);
    out.commit(static_cast<std::size_t>(o - start));
}

Step HtmlRowsJob::convert_line(std::string_view line, JobContext& ctx) {
    if (ctx.splitter.split(line, ctx.source, ctx.fields) != SplitResult::Ok)
        return ctx.fail(std::string(text::kOpenQuotedField));
    write_html_row(ctx.fields, ctx.destination);
    return Step::Counted;
}

RecordRun HtmlRowsJob::convert_run(JobContext& ctx, const RunStart& start) {
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
