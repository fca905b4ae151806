#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/job.h"
#include "core/record_writer.h"
#include "methods/utilities/utility_policy.h"

namespace tabrino {

namespace text {
inline constexpr std::string_view kSpecifyLineWidth = "Please specify number of characters per line.";
} // namespace text

// The width a width text stands for, in whole characters: the whole part of
// its leading number; 0 for any width below 1, which puts every word on a line
// of its own. Nothing when the text reads as 0 (no width given).
std::optional<std::size_t> line_width(std::string_view text);

// Writes one source line as output lines of at most `width` characters, broken
// after blanks and filled greedily. A word keeps its ending blank, which counts
// toward the width; a word longer than the width stands alone.
void wrap_line(std::string_view line, std::size_t width, RecordWriter& out);
// The same for a line of UTF-8 text: the width counts characters (a byte that is
// not part of a sequence counts as one), and a line is never cut inside one.
void wrap_utf8_line(std::string_view line, std::size_t width, RecordWriter& out);

// Wrapform: every source line wrapped on its own; the counter counts source lines.
class WrapTextJob final : public LineMethod {
public:
    explicit WrapTextJob(std::string width_text) : text_(std::move(width_text)) {}
    void use_text(const TextFormat& text) override { chars_ = text.utf8(); }
    bool check(JobHost& host) override;
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
    bool light_runs() const override { return true; }

private:
    std::string text_;
    std::size_t width_ = 0;
    bool chars_ = false;
};

inline JobPolicy wrap_text_policy() { return utility_policy(); }

} // namespace tabrino
