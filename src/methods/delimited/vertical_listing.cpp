#include "methods/delimited/vertical_listing.h"

#include "core/case_table.h"

namespace tabrino {

Message vertical_append_question(const std::string& destination) {
    return question(destination + " is not empty.  OK to append? ", Buttons::YesNoCancel,
                    Icon::Exclamation, destination);
}

namespace {

constexpr RecordWriter::Piece kEnd(std::string_view("\r\n", 2));

// Room for a block of at most `most_fields` fields whose texts together take
// at most `text` bytes, kStoreSlack included.
constexpr std::size_t block_room(std::size_t most_fields, std::size_t text) {
    return text + (most_fields + 1) * kEnd.size + RecordWriter::kStoreSlack;
}

// Writes at o, which has block_room() bytes, the block of the fields whose
// texts lie in the source before `readable`, given by walk(put_field) in
// order; returns where it ends, or nullptr when the walk returned false (what
// was stored is then no block). With Readable, 32 bytes from the start of
// every text are, and o has RecordWriter::kCopy32Slack more bytes.
template <bool Readable = false, typename Walk>
char* block_at(char* const start, const char* readable, bool compress, Walk&& walk) {
    char* o = start;
    if (!walk([&](std::string_view text, auto&&...) {
            if (compress && text.empty())
                return;
            o = Readable ? RecordWriter::copy_readable_32(o, text.data(), text.size(), readable)
                         : RecordWriter::copy_blocks(o, text.data(), text.size(), readable);
            o = RecordWriter::put(o, kEnd);
        }))
        return nullptr;
    // A block of no lines at all gets no empty line after it.
    if (o != start)
        o = RecordWriter::put(o, kEnd);
    return o;
}

// A block of at most `most_fields` fields written through the writer; a walk
// that returns false leaves the block uncommitted, nothing of it written.
template <typename Walk>
bool write_block(RecordWriter& out, std::size_t most_fields, std::string_view record, bool compress,
                 Walk&& walk) {
    char* const start = out.reserve(block_room(most_fields, record.size()));
    char* const o = block_at(start, record.data() + record.size(), compress, walk);
    if (o == nullptr)
        return false;
    out.commit(static_cast<std::size_t>(o - start));
    return true;
}

// The block of a line (trimmed of blanks) that holds its record, at o, as the
// command line writes it; nullptr when the line is too long to be split whole,
// when its room is more than o_end - o or when its quoted field goes on.
inline char* line_block_at(std::string_view line, const char* readable, bool compress, char* o, char* o_end) {
    if (line.size() > FieldSplitter::kShortLine)
        return nullptr;
    const std::size_t room = block_room(line.size() + 1, line.size()) - RecordWriter::kStoreSlack;
    if (room > static_cast<std::size_t>(o_end - o))
        return nullptr;
    // A text starts in the line, at its end at the latest.
    static_assert(LineBlocks::kReadPast <= 32);
    if (readable - (line.data() + line.size()) >= 32 &&
        static_cast<std::size_t>(o_end - o) >= room + RecordWriter::kCopy32Slack)
        return block_at<true>(o, readable, compress, [&](auto&& put_field) {
            return FieldSplitter::for_each_field_of_line(line, readable, put_field);
        });
    return block_at(o, readable, compress,
                    [&](auto&& put_field) { return FieldSplitter::walk_line<false>(line, put_field); });
}

// The stop poll before each splitting pass, a yield after it.
class PollEachPass final : public SplitPassHook {
public:
    explicit PollEachPass(JobContext& ctx) : ctx_(ctx) {}
    bool before_pass() override { return !ctx_.stop_confirmed(); }
    void after_pass() override { ctx_.yield(); }

private:
    JobContext& ctx_;
};

} // namespace

void write_vertical_block(const FieldIndex& fields, bool compress, RecordWriter& out) {
    write_block(out, fields.size(), fields.record(), compress, [&](auto&& put_field) {
        fields.for_each(put_field);
        return true;
    });
}

Step VerticalListingJob::convert_line(std::string_view line, JobContext& ctx) {
    line = trim_spaces(line);
    // A host whose stop can only come from outside and that takes no yields
    // (the command line) is polled once, as before the first field, and a line
    // that holds its record is then written as its fields are found: they pass
    // in a moment. The trimmed line ends in no blank, so no rest of blanks ends
    // the record early. A record that goes on is split below, polled per pass.
    if (!ctx.calls.stop && !ctx.calls.yield && line.size() <= FieldSplitter::kShortLine) {
        // A line of no fields is not polled.
        if (!line.empty() && ctx.stop_confirmed())
            return Step::Abort;
        if (write_block(ctx.destination, line.size() + 1, line, compress_, [&](auto&& put_field) {
                return FieldSplitter::for_each_field_of_line(line, put_field);
            }))
            return Step::Uncounted;
    }
    PollEachPass hook(ctx);
    const SplitOptions options{.blank_rest_ends = true, .hook = &hook, .hook_yields = ctx.calls.yield};
    switch (ctx.splitter.split(line, ctx.source, fields_, options)) {
    case SplitResult::Ok: break;
    case SplitResult::Abandoned: return Step::Abort;
    case SplitResult::OpenQuotedField: return ctx.fail(std::string(text::kOpenQuotedField));
    }
    write_vertical_block(fields_, compress_, ctx.destination);
    return Step::Uncounted;
}

JobPolicy vertical_listing_policy() {
    JobPolicy p;
    p.names = NameChecks::EitherEmpty;
    p.destination = DestinationPolicy::AppendPromptAfterOpen;
    p.append_question = vertical_append_question;
    p.open = OpenOrder::DestinationFirst;
    // The failure to open the source is shown by the final report.
    p.source_open_failed.reset();
    p.busy = BusyAt::BeforeOpen;
    p.counting = Counting::None;
    p.poll = StopPoll::ByMethod;
    return p;
}

RecordRun VerticalListingJob::convert_run(JobContext& ctx, const RunStart& start) {
    // The runs come only from a host that takes no call per record, which
    // convert_line() also serves this way; between lines a pass polls only
    // for Ctrl-C, after the pass. A line the pass cannot take goes record by
    // record.
    return convert_lines_in_passes(
        ctx, start, 2, [&](std::string_view line, const char* readable, char* o, char* o_end) {
            return line_block_at(trim_spaces(line), readable, compress_, o, o_end);
        });
}

} // namespace tabrino
