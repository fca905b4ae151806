#include "methods/delimited/vertical_listing.h"

#include "core/case_table.h"

namespace tabrino {

Message vertical_append_question(const std::string& destination) {
    return question(destination + " is not empty.  OK to append? ", Buttons::YesNoCancel,
                    Icon::Exclamation, destination);
}

void write_vertical_block(std::span<const Field> fields, bool compress, RecordWriter& out) {
    constexpr std::string_view kEnd("\r\n", 2);
    // One reservation for the block: a write per piece costs more than the copy on short fields.
    std::size_t size = kEnd.size();
    for (const Field& f : fields)
        size += f.text.size() + kEnd.size();
    char* const start = out.reserve(size);
    char* o = start;
    for (const Field& f : fields) {
        if (compress && f.text.empty())
            continue;
        o = RecordWriter::copy(o, f.text);
        o = RecordWriter::copy(o, kEnd);
    }
    // A block of no lines at all gets no empty line after it.
    if (o != start)
        o = RecordWriter::copy(o, kEnd);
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
    PollEachPass hook(ctx);
    const SplitOptions options{.blank_rest_ends = true, .hook = &hook, .hook_yields = ctx.calls.yield};
    switch (ctx.splitter.split(trim_spaces(line), ctx.source, ctx.fields, options)) {
    case SplitResult::Ok: break;
    case SplitResult::Abandoned: return Step::Abort;
    case SplitResult::OpenQuotedField: return ctx.fail(std::string(text::kOpenQuotedField));
    }
    write_vertical_block(ctx.fields, compress_, ctx.destination);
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
