#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/job.h"
#include "methods/utilities/utility_policy.h"

namespace tabrino {

namespace text {
inline constexpr std::string_view kSpecifyFrom = "Please specify FROM string.";
inline constexpr std::string_view kBlankToQuestion = "Did you intend to leave the TO string BLANK?.";
} // namespace text

// Replaces a FROM string by a TO string within one line. The search starts
// again at the line's beginning after every replacement, so text that a
// replacement forms with its neighbours is replaced too. Where TO holds FROM
// that could never end: each occurrence in the original line is then replaced
// once, left to right. Other pairs that keep forming new occurrences are cut
// short once a line has cost a fixed budget of work.
class Substituter {
public:
    // Work allowed per line for replacements that a replacement itself
    // formed, counted in bytes moved; a fraction of a second at most.
    static constexpr std::uint64_t kWorkBudget = std::uint64_t{1} << 28;

    // `budget` is the work allowed per line (a smaller one shows a line being
    // cut short).
    Substituter(std::string from, std::string to, std::uint64_t budget = kWorkBudget);
    // Replaces FROM and TO, keeping the work budget.
    void set_strings(std::string from, std::string to);

    // The line with its replacements, valid until the next call. `cut_short`
    // tells that the budget ran out and the rest was left as it stood.
    std::string_view apply(std::string_view line, bool& cut_short);
    // The same, written with its line end straight into `out`.
    void write_line(std::string_view line, RecordWriter& out, bool& cut_short);
    // Replacements made by the last call.
    std::uint64_t replacements() const { return replacements_; }

    // At most how many bytes a line of n bytes and its line end give when
    // many lines are rewritten in one pass (per_byte * (n + 1)), or 0 when
    // they cannot be: the search is not a single pass, FROM holds a line end
    // byte, or TO is so much longer than FROM that a pass would be short.
    std::size_t lines_per_byte() const { return per_byte_; }
    // Rewrites the lines from p whose line end (CR, or LF by LF line ends)
    // lies before `budget`, each as write_line() writes it, to o; `stop` ends
    // the readable text. Returns where the first line not taken starts; o moves
    // past what was written, up to sixteen bytes past which may be written
    // too, and `lines` counts the lines. Only when lines_per_byte() is not 0.
    const char* write_lines(const char* p, const char* budget, const char* stop, bool lf_ends, char*& o,
                            std::uint64_t& lines) const;

private:
    void prepare();
    const char* find(std::string_view in) const;
    void apply_once(std::string_view line, const char* hit);
    bool apply_repeated(std::string_view line, const char* hit);

    std::string from_;
    std::string to_;
    bool once_ = false;
    // No occurrence of FROM can take in a byte of TO: each replacement then
    // leaves nothing new to find behind it, and the repeated search is a
    // single pass.
    bool single_pass_ = false;
    // The byte of FROM the search looks for first: the one rarest in text.
    std::size_t anchor_ = 0;
    // What lines_per_byte() tells, worked out with the strings.
    std::size_t per_byte_ = 0;
    std::uint64_t budget_ = kWorkBudget;
    std::uint64_t replacements_ = 0;
    // Reused between lines: what is settled, and the stretch still in question.
    std::string out_;
    std::string pend_;
    std::string window_;
};

// Substitution: every line copied with its FROM strings replaced. FROM and TO
// come as typed (UTF-8 from the windows, the argument bytes from the command
// line) and are matched as the run's file bytes: a Western file through the
// Windows-1252 table.
class SubstituteJob final : public LineMethod {
public:
    SubstituteJob(std::string from, std::string to, std::uint64_t budget = Substituter::kWorkBudget)
        : from_(from), to_(to), subst_(std::move(from), std::move(to), budget) {}
    void use_text(const TextFormat& text) override;
    bool check(JobHost& host) override;
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;

private:
    std::string from_;
    std::string to_;
    Substituter subst_;
    std::uint64_t line_ = 0;
    // Why the file cannot hold the typed text, and the box that holds it.
    std::string refused_;
    Box refused_box_ = Box::Third;
};

inline JobPolicy substitute_policy() { return utility_policy(); }

} // namespace tabrino
