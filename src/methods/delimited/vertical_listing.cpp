#include "methods/delimited/vertical_listing.h"

#include "core/case_table.h"

namespace tabrino {

Message vertical_append_question(const std::string& destination) {
    return question(destination + " is not empty.  OK to append? ", Buttons::YesNoCancel,
                    Icon::Exclamation, destination);
}

namespace {

constexpr RecordWriter::Piece kEnd(std::string_view("\r\n", 2));

// Room for a block of `fields` fields whose texts lie in `record`.
std::size_t block_room(std::size_t fields, std::string_view record) {
    return record.size() + (fields + 1) * kEnd.size + RecordWriter::kStoreSlack;
}

} // namespace

void write_vertical_block(const FieldIndex& fields, bool compress, RecordWriter& out) {
    const std::string_view record = fields.record();
    const char* const end = record.data() + record.size();
    char* const start = out.reserve(block_room(fields.size(), record));
    char* o = start;
    fields.for_each([&](std::string_view text, bool) {
        if (compress && text.empty())
            return;
        o = RecordWriter::copy_blocks(o, text.data(), text.size(), end);
        o = RecordWriter::put(o, kEnd);
    });
    // A block of no lines at all gets no empty line after it.
    if (o != start)
        o = RecordWriter::put(o, kEnd);
    out.commit(static_cast<std::size_t>(o - start));
}

namespace {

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

Step VerticalListingJob::convert_line(std::string_view line, JobContext& ctx) {
    line = trim_spaces(line);
    // A host whose stop can only come from outside and that takes no yields
    // (the command line) is polled once for a line that holds its record: the
    // fields of such a line pass in a moment. The block is written as they are
    // found and committed once the record proves to end on its line. The
    // trimmed line ends in no blank, so no rest of blanks ends the record early.
    if (!ctx.calls.stop && !ctx.calls.yield && line.size() <= FieldSplitter::kShortLine) {
        const char* const end = line.data() + line.size();
        char* const start = ctx.destination.reserve(block_room(line.size() + 1, line));
        char* o = start;
        if (FieldSplitter::for_each_field_of_line(line, [&](std::string_view text, std::size_t, bool) {
                if (compress_ && text.empty())
                    return;
                o = RecordWriter::copy_blocks(o, text.data(), text.size(), end);
                o = RecordWriter::put(o, kEnd);
            })) {
            // As before the first field: a line of no fields is not polled.
            if (!line.empty() && ctx.stop_confirmed())
                return Step::Abort;
            if (o != start)
                o = RecordWriter::put(o, kEnd);
            ctx.destination.commit(static_cast<std::size_t>(o - start));
            return Step::Uncounted;
        }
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
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
