#include "methods/delimited/html_rows.h"

namespace tabrino {

namespace {

// Each cell is closed together with the next one's start, in one store; the
// start that follows the last cell is then taken back.
constexpr RecordWriter::Piece kOpen(std::string_view("<TR>\r\n\t<TD>", 11));
constexpr RecordWriter::Piece kBetween(std::string_view("</TD><TD>", 9));
constexpr RecordWriter::Piece kClose(std::string_view("\r\n</TR>\r\n", 9));
constexpr std::size_t kStart = 4; // "<TD>"

// Room for a row of `fields` fields whose texts lie in `record`.
std::size_t row_room(std::size_t fields, std::string_view record) {
    return kOpen.size + kClose.size + fields * kBetween.size + record.size() + RecordWriter::kStoreSlack;
}

} // namespace

void write_html_row(const FieldIndex& fields, RecordWriter& out) {
    const std::string_view record = fields.record();
    const char* const end = record.data() + record.size();
    char* const start = out.reserve(row_room(fields.size(), record));
    char* o = RecordWriter::put(start, kOpen);
    fields.for_each([&](std::string_view text, bool) {
        o = RecordWriter::copy_blocks(o, text.data(), text.size(), end);
        o = RecordWriter::put(o, kBetween);
    });
    o = RecordWriter::put(o - kStart, kClose);
    out.commit(static_cast<std::size_t>(o - start));
}

Step HtmlRowsJob::convert_line(std::string_view line, JobContext& ctx) {
    // A line that holds its record is written as its fields are found, with
    // room for as many fields as it has bytes; a row left part way (its quoted
    // field goes on) is not committed, and the record is split as a whole.
    if (line.size() <= FieldSplitter::kShortLine) {
        const char* const end = line.data() + line.size();
        char* const start = ctx.destination.reserve(row_room(line.size() + 1, line));
        char* o = RecordWriter::put(start, kOpen);
        if (FieldSplitter::for_each_field_of_line(line, [&](std::string_view text, std::size_t, bool) {
                o = RecordWriter::copy_blocks(o, text.data(), text.size(), end);
                o = RecordWriter::put(o, kBetween);
            })) {
            o = RecordWriter::put(o - kStart, kClose);
            ctx.destination.commit(static_cast<std::size_t>(o - start));
            return Step::Counted;
        }
    }
    if (ctx.splitter.split(line, ctx.source, fields_) != SplitResult::Ok)
        return ctx.fail(std::string(text::kOpenQuotedField));
    write_html_row(fields_, ctx.destination);
    return Step::Counted;
}

RecordRun HtmlRowsJob::convert_run(JobContext& ctx, const RunStart& start) {
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
