#include "methods/delimited/html_rows.h"

namespace tabrino {

namespace {

// Each cell is closed together with the next one's start, in one store; the
// start that follows the last cell is then taken back.
constexpr RecordWriter::Piece kOpen(std::string_view("<TR>\r\n\t<TD>", 11));
constexpr RecordWriter::Piece kBetween(std::string_view("</TD><TD>", 9));
constexpr RecordWriter::Piece kClose(std::string_view("\r\n</TR>\r\n", 9));
constexpr std::size_t kStart = 4; // "<TD>"

// A row of at most `most_fields` fields whose texts lie in `record`, the fields
// given by walk(cell) in order; a walk that returns false leaves the row
// uncommitted, nothing of it written.
template <typename Walk>
bool write_row(RecordWriter& out, std::size_t most_fields, std::string_view record, Walk&& walk) {
    const char* const end = record.data() + record.size();
    char* const start = out.reserve(kOpen.size + kClose.size + most_fields * kBetween.size + record.size() +
                                    RecordWriter::kStoreSlack);
    char* o = RecordWriter::put(start, kOpen);
    if (!walk([&](std::string_view text, auto&&...) {
            o = RecordWriter::copy_blocks(o, text.data(), text.size(), end);
            o = RecordWriter::put(o, kBetween);
        }))
        return false;
    o = RecordWriter::put(o - kStart, kClose);
    out.commit(static_cast<std::size_t>(o - start));
    return true;
}

} // namespace

void write_html_row(const FieldIndex& fields, RecordWriter& out) {
    write_row(out, fields.size(), fields.record(), [&](auto&& cell) {
        fields.for_each(cell);
        return true;
    });
}

Step HtmlRowsJob::convert_line(std::string_view line, JobContext& ctx) {
    // A line that holds its record is written as its fields are found, with
    // room for as many fields as it has bytes; a row left part way (its quoted
    // field goes on) is not committed, and the record is split as a whole.
    if (line.size() <= FieldSplitter::kShortLine &&
        write_row(ctx.destination, line.size() + 1, line,
                  [&](auto&& cell) { return FieldSplitter::for_each_field_of_line(line, cell); }))
        return Step::Counted;
    if (ctx.splitter.split(line, ctx.source, fields_) != SplitResult::Ok)
        return ctx.fail(std::string(text::kOpenQuotedField));
    write_html_row(fields_, ctx.destination);
    return Step::Counted;
}

RecordRun HtmlRowsJob::convert_run(JobContext& ctx, const RunStart& start) {
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
