#include "methods/delimited/combine_records.h"

#include <limits>

#include "core/numbers.h"

namespace tabrino {

double group_size_of(std::string_view box_text) {
    // A double cannot tell 10^18 + 1 from 10^18: the text can.
    return beyond_any_count(box_text) ? std::numeric_limits<double>::infinity() : leading_number(box_text);
}

bool CombineRecordsJob::check(JobHost& host) {
    const double n = group_size_();
    if (beyond_any_count(n)) {
        host.ask(notice(too_large_number(text::kGroupSizeName)));
        return false;
    }
    if (n >= 1)
        return true;
    host.ask(notice(text::kGroupSizeBelowOne));
    return false;
}

namespace {
constexpr std::uint64_t kLinesBetweenPolls = 4096;
} // namespace

Step CombineRecordsJob::convert(JobContext& ctx) {
    const double n = group_size_();
    if (beyond_any_count(n))
        return ctx.fail(too_large_number(text::kGroupSizeName));
    if (!(n >= 1))
        return ctx.fail(std::string(text::kGroupSizeBelowOne));
    std::string_view line;
    std::uint64_t lines_in_group = 0;
    // i runs 1, 2, ... while not greater than N: a fraction takes its whole part.
    for (double i = 1; i <= n; ++i) {
        if (ctx.source.at_end()) {
            // The short last group is written but not counted.
            ctx.destination.end_record();
            ctx.yield();
            return Step::End;
        }
        ctx.source.next_line(line);
        if (i > 1)
            ctx.destination.put(',');
        ctx.destination.write(line);
        // A large group can be stopped in the middle, and is refused past the
        // limit on one record; either way nothing of it is written.
        if (Step step; ++lines_in_group % kLinesBetweenPolls == 0 && ctx.long_record_ends(step))
            return step;
    }
    ctx.destination.end_record();
    return Step::Counted;
}

JobPolicy combine_records_policy() {
    JobPolicy p;
    p.names = NameChecks::SameFileOnly;
    p.clear_counter_at_start = true;
    p.method_checks = MethodChecksAt::BeforeDestinationPolicy;
    p.open = OpenOrder::DestinationFirst;
    // A destination that cannot be opened fails the first write: the final report.
    p.destination_open_failed.reset();
    p.source_open_failed = notice(text::kCombineInvalidSource);
    p.busy = BusyAt::BeforeLoop;
    p.counting = Counting::ByMethod;
    p.first_failure_ends = true;
    return p;
}

RecordRun CombineRecordsJob::convert_run(JobContext& ctx, const RunStart& start) {
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
