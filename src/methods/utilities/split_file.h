#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/job.h"
#include "methods/utilities/utility_policy.h"

namespace tabrino {

namespace text {
inline constexpr std::string_view kSpecifyRecordLength = "Please specify the record length.";
// Ours: a length of zero would write empty lines for ever.
inline constexpr std::string_view kRecordLengthTooSmall =
    "The record length must be a whole number of at least 1.";
} // namespace text

// The record length a length text stands for: the whole part of its leading
// number, 0 when that is below 1 (no usable length), UINT64_MAX for one of
// hundreds of digits. Lengths past max_line_bytes() are refused by the check.
std::uint64_t record_length(std::string_view text);

// Splitform: cuts the source's bytes into records of a fixed length, one per
// line. In a UTF-8 (or UTF-16) file the length counts characters, and a record
// never ends inside one.
class SplitFileJob final : public JobMethod {
public:
    explicit SplitFileJob(std::string length_text) : text_(std::move(length_text)) {}
    void use_text(const TextFormat& text) override { chars_ = text.utf8(); }
    bool check(JobHost& host) override;
    Step convert(JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
    bool light_runs() const override { return !chars_; }

private:
    Step convert_chars(JobContext& ctx);

    std::string text_;
    std::uint64_t length_ = 0;
    bool chars_ = false;
};

inline JobPolicy split_file_policy() { return utility_policy(); }

} // namespace tabrino
