#include "methods/delimited/combine_records.h"

#include <algorithm>
#include <limits>

#include "core/line_blocks.h"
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

namespace {

// Joins the groups of `size` lines lying whole in the source's buffer, in
// passes of whole groups written straight into the writer's buffer: a line
// costs one search for its end and one copy. A group longer than a pass, and
// the short last group, are left to the frame.
RecordRun join_groups(JobContext& ctx, const RunStart& start, std::uint64_t size) {
    const bool lf = ctx.source.format().line_ends == LineEnds::LF;
    // A line gives its bytes and a comma or CR LF for a line end of at least
    // one byte: at most two bytes out for each in.
    return convert_in_passes(ctx, start, 2, 0, [&](std::string_view lines, std::size_t limit, char* o) {
        const char* p = lines.data();
        const char* const stop = p + lines.size();
        const char* const budget = p + limit;
        // Where the last whole group ends, in the source and in the output.
        Pass pass;
        std::uint64_t in_group = 0;
        while (p < budget) {
            if (copy_pass_line(p, budget, stop, lf, o) == nullptr)
                break;
            if (++in_group < size) {
                *o++ = ',';
                continue;
            }
            o[0] = '\r';
            o[1] = '\n';
            o += 2;
            in_group = 0;
            ++pass.records;
            pass.bytes = static_cast<std::size_t>(p - lines.data());
            pass.end = o;
        }
        pass.lines = pass.records * size;
        return pass;
    });
}

} // namespace

RecordRun CombineRecordsJob::convert_run(JobContext& ctx, const RunStart& start) {
    const double n = group_size_();
    // A group of more lines than a pass has bytes never lies whole in one; so
    // large a group, or a size the frame refuses, goes record by record.
    if (n >= 1 && n <= static_cast<double>(RecordWriter::kDefaultBuffer))
        return join_groups(ctx, start, static_cast<std::uint64_t>(n));
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
