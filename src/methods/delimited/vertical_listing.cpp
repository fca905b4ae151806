#include "methods/delimited/vertical_listing.h"

#include "core/case_table.h"

namespace tabrino {

Message vertical_append_question(const std::string& destination) {
    return question(destination + " is not empty.  OK to append? ", Buttons::YesNoCancel,
                    Icon::Exclamation, destination);
}

namespace {

constexpr RecordWriter::Piece kEnd(std::string_view("\r\n", 2));

// A block of at most `most_fields` fields whose texts lie in `record`, the
// fields given by walk(put_field) in order; a walk that returns false leaves the
// block uncommitted, nothing of it written.
template <typename Walk>
bool write_block(RecordWriter& out, std::size_t most_fields, std::string_view record, bool compress,
                 Walk&& walk) {
    const char* const end = record.data() + record.size();
    char* const start = out.reserve(record.size() + (most_fields + 1) * kEnd.size + RecordWriter::kStoreSlack);
    char* o = start;
    if (!walk([&](std::string_view text, auto&&...) {
            if (compress && text.empty())
                return;
            o = RecordWriter::copy_blocks(o, text.data(), text.size(), end);
            o = RecordWriter::put(o, kEnd);
        }))
        return false;
    // A block of no lines at all gets no empty line after it.
    if (o != start)
        o = RecordWriter::put(o, kEnd);
    out.commit(static_cast<std::size_t>(o - start));
    return true;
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
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
