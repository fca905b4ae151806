#include "methods/utilities/substitute.h"

#include <algorithm>
#include <cstring>

#include "core/case_table.h"
#include "core/line_blocks.h"

namespace tabrino {

namespace {

// How often a byte is met in ordinary text, roughly: the search jumps between
// occurrences of the FROM string's rarest byte.
int commonness(unsigned char c) {
    if (c == ' ')
        return 100;
    if (std::strchr("etaoinsrhl", c) != nullptr && c != 0)
        return 50;
    if (c >= 'a' && c <= 'z')
        return 20;
    if (c >= '0' && c <= '9')
        return 10;
    return 5;
}

// Whether an occurrence of FROM can include a byte of a TO put in its place:
// TO lies inside FROM, or one's end overlaps the other's beginning. An empty
// TO joins its neighbours, which can always form something new.
bool can_reform(const std::string& from, const std::string& to) {
    if (to.empty() || from.find(to) != std::string::npos)
        return true;
    const std::size_t f = from.size();
    const std::size_t t = to.size();
    for (std::size_t k = 1; k <= std::min(f, t); ++k) {
        if (to.compare(t - k, k, from, 0, k) == 0) // starts inside TO, runs on
            return true;
        if (to.compare(0, k, from, f - k, k) == 0) // starts before TO, ends inside it
            return true;
    }
    return false;
}

} // namespace

Substituter::Substituter(std::string from, std::string to, std::uint64_t budget)
    : from_(std::move(from)), to_(std::move(to)), budget_(budget) {
    prepare();
}

void Substituter::set_strings(std::string from, std::string to) {
    from_ = std::move(from);
    to_ = std::move(to);
    prepare();
}

void Substituter::prepare() {
    once_ = to_.find(from_) != std::string::npos;
    single_pass_ = once_ || !can_reform(from_, to_);
    anchor_ = 0;
    for (std::size_t i = 1; i < from_.size(); ++i)
        if (commonness(static_cast<unsigned char>(from_[i])) <
            commonness(static_cast<unsigned char>(from_[anchor_])))
            anchor_ = i;
    // A line of n bytes grows to at most ceil(|TO| / |FROM|) times n, plus
    // CR LF for a line end of at least one byte.
    constexpr std::size_t kMostGrowth = 8;
    const std::size_t f = from_.size();
    const std::size_t growth = f == 0 ? 0 : std::max<std::size_t>(1, (to_.size() + f - 1) / f);
    const bool line_end_in_from = from_.find_first_of("\r\n") != std::string::npos;
    per_byte_ = single_pass_ && f > 0 && !line_end_in_from && growth <= kMostGrowth ? growth + 1 : 0;
}

const char* Substituter::write_lines(const char* p, const char* budget, const char* stop, bool lf_ends,
                                     char*& o, std::uint64_t& lines) const {
    const char line_end = lf_ends ? '\n' : '\r';
    const std::size_t f = from_.size();
    // The next FROM is looked for across lines: it holds no line end, so it
    // lies inside one line, and the lines before it cost no search.
    const char* next = find(std::string_view(p, static_cast<std::size_t>(budget - p)));
    while (p < budget) {
        // Most lines hold no FROM: copied as they are found, and written again
        // from the first replacement on when they do.
        char* const out = o;
        const char* const e = copy_to_line_end(p, budget, line_end, o);
        if (e == budget) {
            // The line runs past the pass: it is not taken.
            o = out;
            break;
        }
        std::string_view line(p, static_cast<std::size_t>(e - p));
        // By LF line ends a CR before the LF belongs to the line end.
        if (lf_ends && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        o = out + line.size();
        if (next != nullptr && next < e) {
            // The bytes before the first replacement are in place already.
            const char* hit = next;
            auto at = static_cast<std::size_t>(hit - line.data());
            o = RecordWriter::copy(out + at, to_);
            line.remove_prefix(at + f);
            while ((hit = find(line)) != nullptr) {
                at = static_cast<std::size_t>(hit - line.data());
                o = RecordWriter::copy(o, line.substr(0, at));
                o = RecordWriter::copy(o, to_);
                line.remove_prefix(at + f);
            }
            o = RecordWriter::copy(o, line);
            next = find(std::string_view(e, static_cast<std::size_t>(budget - e)));
        }
        o[0] = '\r';
        o[1] = '\n';
        o += 2;
        p = e + 1;
        // By the CR rule an LF right after the CR is part of the line end.
        if (!lf_ends && p != stop && *p == '\n')
            ++p;
        ++lines;
    }
    return p;
}

const char* Substituter::find(std::string_view in) const {
    const std::size_t f = from_.size();
    if (f == 0 || in.size() < f)
        return nullptr;
    // Candidates come in the order of their start, so the first that matches
    // is the leftmost occurrence.
    const char anchor = from_[anchor_];
    const char* p = in.data() + anchor_;
    const char* end = in.data() + (in.size() - f) + anchor_ + 1;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, anchor, static_cast<std::size_t>(end - p)));
        if (p == nullptr)
            return nullptr;
        // The last byte first: it turns away most candidates without a call.
        const char* start = p - anchor_;
        if (start[f - 1] == from_[f - 1] && std::memcmp(start, from_.data(), f) == 0)
            return start;
        ++p;
    }
    return nullptr;
}

std::string_view Substituter::apply(std::string_view line, bool& cut_short) {
    cut_short = false;
    replacements_ = 0;
    const char* hit = find(line);
    if (hit == nullptr)
        return line; // the common case: nothing to copy
    out_.clear();
    if (single_pass_)
        apply_once(line, hit);
    else
        cut_short = !apply_repeated(line, hit);
    return out_;
}

void Substituter::write_line(std::string_view line, RecordWriter& out, bool& cut_short) {
    if (!single_pass_) {
        out.write_record(apply(line, cut_short));
        return;
    }
    // A single pass needs no room of its own: the pieces go to the writer.
    cut_short = false;
    replacements_ = 0;
    for (const char* hit = find(line); hit != nullptr; hit = find(line)) {
        auto at = static_cast<std::size_t>(hit - line.data());
        out.write(line.substr(0, at));
        out.write(to_);
        ++replacements_;
        line.remove_prefix(at + from_.size());
    }
    out.write_record(line);
}

void Substituter::apply_once(std::string_view rest, const char* hit) {
    while (hit != nullptr) {
        auto at = static_cast<std::size_t>(hit - rest.data());
        out_.append(rest.data(), at);
        out_.append(to_);
        ++replacements_;
        rest.remove_prefix(at + from_.size());
        hit = find(rest);
    }
    out_.append(rest);
}

// The text being rewritten is out_ + pend_ + src. No occurrence starts inside
// out_; an occurrence can start only where a replacement changed the text, at
// most |FROM| - 1 bytes before it, so each step looks at that neighbourhood and
// settles everything before it. This is the search from the line's beginning,
// done without scanning the settled part again: linear while replacements do
// not form new occurrences.
bool Substituter::apply_repeated(std::string_view src, const char* hit) {
    const std::size_t f = from_.size();
    std::uint64_t work = 0;
    pend_.clear();
    for (;;) {
        if (pend_.empty()) {
            if (hit == nullptr)
                hit = find(src);
            if (hit == nullptr) {
                out_.append(src);
                return true;
            }
            auto at = static_cast<std::size_t>(hit - src.data());
            hit = nullptr;
            out_.append(src.data(), at);
            src.remove_prefix(at + f);
            ++replacements_;
            // The bytes before the replacement that could begin a new occurrence.
            std::size_t back = std::min(f - 1, out_.size());
            pend_.assign(out_, out_.size() - back, back);
            out_.resize(out_.size() - back);
            pend_.append(to_);
            continue;
        }
        // The leftmost occurrence that starts inside pend_: wholly inside it, or
        // running on into src.
        std::size_t q = std::string::npos;
        if (const char* in = find(pend_)) {
            q = static_cast<std::size_t>(in - pend_.data());
        } else if (f > 1 && !src.empty()) {
            std::size_t tail = std::min(f - 1, pend_.size());
            window_.assign(pend_, pend_.size() - tail, tail);
            window_.append(src.data(), std::min(f - 1, src.size()));
            if (const char* across = find(window_)) {
                auto at = static_cast<std::size_t>(across - window_.data());
                if (at < tail)
                    q = pend_.size() - tail + at;
            }
        }
        if (q == std::string::npos) {
            out_.append(pend_);
            pend_.clear();
            continue;
        }
        // A replacement formed by an earlier one: this is where a pair can
        // rewrite a line for ever, so it is paid for.
        work += pend_.size() + f + to_.size();
        if (work > budget_) {
            out_.append(pend_);
            out_.append(src);
            pend_.clear();
            return false;
        }
        std::size_t in_pend = std::min(f, pend_.size() - q);
        src.remove_prefix(f - in_pend);
        pend_.replace(q, in_pend, to_);
        ++replacements_;
        // New occurrences may start up to f - 1 bytes before q: bring those
        // bytes back from out_ if pend_ does not hold them, settle what lies before.
        if (q < f - 1) {
            std::size_t back = std::min(f - 1 - q, out_.size());
            pend_.insert(0, out_, out_.size() - back, back);
            out_.resize(out_.size() - back);
        } else {
            std::size_t settle = q - (f - 1);
            out_.append(pend_, 0, settle);
            pend_.erase(0, settle);
        }
    }
}

void SubstituteJob::use_text(const TextFormat& text) {
    std::string from;
    std::string to;
    refused_.clear();
    if (!typed_text_for(from_, text, from, refused_)) {
        refused_box_ = Box::Third;
        return;
    }
    if (!typed_text_for(to_, text, to, refused_)) {
        refused_box_ = Box::Fourth;
        return;
    }
    // ASCII, and any text on a UTF-8 run, is matched as typed.
    if (from != from_ || to != to_)
        subst_.set_strings(std::move(from), std::move(to));
}

bool SubstituteJob::check(JobHost& host) {
    if (is_blank(from_)) {
        host.ask(notice(text::kSpecifyFrom));
        host.focus(Box::Third);
        return false;
    }
    // A FROM the file cannot hold could never match: refused before the blank-TO
    // question, so the user is not asked about a run that cannot start.
    if (!refused_.empty() && refused_box_ == Box::Third) {
        host.ask(notice(refused_));
        host.focus(Box::Third);
        return false;
    }
    if (is_blank(to_)) {
        Message q = question(text::kBlankToQuestion, Buttons::YesNoCancel, Icon::Question);
        if (host.ask(q) != Button::Yes) {
            host.focus(Box::Fourth);
            return false;
        }
    }
    if (!refused_.empty()) {
        host.ask(notice(refused_));
        host.focus(Box::Fourth);
        return false;
    }
    return true;
}

Step SubstituteJob::convert_line(std::string_view line, JobContext& ctx) {
    ++line_;
    bool cut_short = false;
    subst_.write_line(line, ctx.destination, cut_short);
    ctx.yield();
    if (cut_short)
        ctx.note_failure("The replacements in line " + std::to_string(line_) +
                         " kept forming new occurrences of the FROM string, so that line was "
                         "written as it stood after " +
                         std::to_string(subst_.replacements()) + " replacements and the run was ended.");
    return Step::Counted;
}

RecordRun SubstituteJob::convert_run(JobContext& ctx, const RunStart& start) {
    const std::size_t per_byte = subst_.lines_per_byte();
    if (per_byte == 0)
        return convert_run_of(*this, ctx, start);
    // The lines lying whole in the buffer are rewritten in passes of whole
    // lines, straight into the writer's buffer.
    const bool lf = ctx.source.format().line_ends == LineEnds::LF;
    return convert_in_passes(ctx, start, per_byte, 0, [&](std::string_view lines, std::size_t limit, char* o) {
        Pass pass;
        const char* const end = subst_.write_lines(lines.data(), lines.data() + limit, lines.data() + lines.size(),
                                                   lf, o, pass.lines);
        pass.bytes = static_cast<std::size_t>(end - lines.data());
        pass.records = pass.lines;
        pass.end = o;
        line_ += pass.lines;
        return pass;
    });
}

} // namespace tabrino
