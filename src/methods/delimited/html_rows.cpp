#include "methods/delimited/html_rows.h"

namespace tabrino {

namespace {

// Each cell is closed together with the next one's start, in one store; the
// start that follows the last cell is then taken back.
constexpr RecordWriter::Piece kOpen(std::string_view("<TR>\r\n\t<TD>", 11));
constexpr RecordWriter::Piece kBetween(std::string_view("</TD><TD>", 9));
constexpr RecordWriter::Piece kClose(std::string_view("\r\n</TR>\r\n", 9));
constexpr std::size_t kStart = 4; // "<TD>"

// Room for a row of at most `most_fields` fields whose texts together take
// at most `text` bytes, kStoreSlack included.
constexpr std::size_t row_room(std::size_t most_fields, std::size_t text) {
    return kOpen.size + kClose.size + most_fields * kBetween.size + text + RecordWriter::kStoreSlack;
}

// Writes at o, which has row_room() bytes, the row of the fields whose texts
// lie in the source before `readable`, given by walk(cell) in order; returns
// where it ends, or nullptr when the walk returned false (what was stored is
// then no row). With Readable, 32 bytes from the start of every text are, and
// o has RecordWriter::kCopy32Slack more bytes.
template <bool Readable = false, typename Walk>
char* row_at(char* o, const char* readable, Walk&& walk) {
    o = RecordWriter::put(o, kOpen);
    if (!walk([&](std::string_view text, auto&&...) {
            o = Readable ? RecordWriter::copy_readable_32(o, text.data(), text.size(), readable)
                         : RecordWriter::copy_blocks(o, text.data(), text.size(), readable);
            o = RecordWriter::put(o, kBetween);
        }))
        return nullptr;
    return RecordWriter::put(o - kStart, kClose);
}

// A row of at most `most_fields` fields written through the writer; a walk
// that returns false leaves the row uncommitted, nothing of it written.
template <typename Walk>
bool write_row(RecordWriter& out, std::size_t most_fields, std::string_view record, Walk&& walk) {
    char* const start = out.reserve(row_room(most_fields, record.size()));
    char* const o = row_at(start, record.data() + record.size(), walk);
    if (o == nullptr)
        return false;
    out.commit(static_cast<std::size_t>(o - start));
    return true;
}

// The row of a line that holds its record, at o; nullptr when the line is too
// long to be split whole, when its room is more than o_end - o or when its
// quoted field goes on.
inline char* line_row_at(std::string_view line, const char* readable, char* o, char* o_end) {
    // A line of n bytes has at most n + 1 fields.
    if (line.size() > FieldSplitter::kShortLine)
        return nullptr;
    const std::size_t room = row_room(line.size() + 1, line.size()) - RecordWriter::kStoreSlack;
    if (room > static_cast<std::size_t>(o_end - o))
        return nullptr;
    // A text starts in the line, at its end at the latest.
    static_assert(LineBlocks::kReadPast <= 32);
    if (readable - (line.data() + line.size()) >= 32 &&
        static_cast<std::size_t>(o_end - o) >= room + RecordWriter::kCopy32Slack)
        return row_at<true>(o, readable,
                            [&](auto&& cell) { return FieldSplitter::for_each_field_of_line(line, readable, cell); });
    return row_at(o, readable, [&](auto&& cell) { return FieldSplitter::walk_line<false>(line, cell); });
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
    // A row is about twice its line; a line the pass cannot take goes record
    // by record. (A lambda, so that the row is built inside the pass's loop.)
    return convert_lines_in_passes(ctx, start, 3,
                                   [](std::string_view line, const char* readable, char* o, char* o_end) {
                                       return line_row_at(line, readable, o, o_end);
                                   });
}

} // namespace tabrino
