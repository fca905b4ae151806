#pragma once

#include <functional>
#include <string_view>

#include "core/job.h"

namespace tabrino {

namespace text {
// Combrecords words the open failure without a full stop.
inline constexpr std::string_view kCombineInvalidSource = "Invalid Source File";
// Wording of our own: a group size below 1 could never take a line.
inline constexpr std::string_view kGroupSizeBelowOne =
    "The Number of Records must be at least 1: each group joins that many lines into one record.";
// The box's caption, naming it in the message for a number too large to mean anything.
inline constexpr std::string_view kGroupSizeName = "The Number of Records";
} // namespace text

// The group size a box text stands for: its leading number (0 without one), an
// infinity when that is past any count.
double group_size_of(std::string_view box_text);

// Combrecords: joins every group of N lines into one record, the lines separated
// by commas. N is read anew for every group, so a change made while the run
// yields takes effect from the next group. Only complete groups are counted; a
// short last group is written but not counted.
class CombineRecordsJob final : public JobMethod {
public:
    explicit CombineRecordsJob(std::function<double()> group_size) : group_size_(std::move(group_size)) {}
    // Refuses a group size below 1 before anything is asked or opened.
    bool check(JobHost& host) override;
    Step convert(JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
    bool light_runs() const override { return true; }

private:
    std::function<double()> group_size_;
};

// No name checks beyond one file under two names, the counter emptied first, the
// destination opened first without a message of its own, the first failure ends
// the run.
JobPolicy combine_records_policy();

} // namespace tabrino
