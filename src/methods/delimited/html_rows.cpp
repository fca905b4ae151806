#include "methods/delimited/html_rows.h"

namespace tabrino {

void write_html_row(const FieldIndex& fields, RecordWriter& out) {
    // Each cell is closed together with the next one's start, in one store;
    // the start that follows the last cell is then taken back.
    static constexpr RecordWriter::Piece kOpen(std::string_view("<TR>\r\n\t<TD>", 11));
    static constexpr RecordWriter::Piece kBetween(std::string_view("</TD><TD>", 9));
    static constexpr RecordWriter::Piece kClose(std::string_view("\r\n</TR>\r\n", 9));
    constexpr std::size_t kStart = 4; // "<TD>"
    // The fields lie in the record, so their texts together are at most its size.
    const std::string_view record = fields.record();
    const char* const end = record.data() + record.size();
    char* const start = out.reserve(kOpen.size + kClose.size + fields.size() * kBetween.size + record.size() +
                                    RecordWriter::kStoreSlack);
    char* o = RecordWriter::put(start, kOpen);
    fields.for_each([&](std::string_view text, bool) {
        o = RecordWriter::copy_blocks(o, text.data(), text.size(), end);
        o = RecordWriter::put(o, kBetween);
    });
    o = RecordWriter::put(o - kStart, kClose);
    out.commit(static_cast<std::size_t>(o - start));
}

Step HtmlRowsJob::convert_line(std::string_view line, JobContext& ctx) {
    if (ctx.splitter.split(line, ctx.source, fields_) != SplitResult::Ok)
        return ctx.fail(std::string(text::kOpenQuotedField));
    write_html_row(fields_, ctx.destination);
    return Step::Counted;
}

RecordRun HtmlRowsJob::convert_run(JobContext& ctx, const RunStart& start) {
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
