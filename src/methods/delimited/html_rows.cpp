#include "methods/delimited/html_rows.h"

namespace tabrino {

void write_html_row(std::span<const Field> fields, RecordWriter& out) {
    out.write(std::string_view("<TR>\r\n\t", 7));
    for (const Field& f : fields) {
        out.write(std::string_view("<TD>", 4));
        out.write(f.text);
        out.write(std::string_view("</TD>", 5));
    }
    out.write(std::string_view("\r\n</TR>", 7));
    out.end_record();
}

Step HtmlRowsJob::convert_line(std::string_view line, JobContext& ctx) {
    if (ctx.splitter.split(line, ctx.source, ctx.fields) != SplitResult::Ok)
        return ctx.fail(std::string(text::kOpenQuotedField));
    write_html_row(ctx.fields, ctx.destination);
    return Step::Counted;
}

} // namespace tabrino
