#include "methods/reformat/reformat_run.h"

#include <bit>
#include <cstring>
#include <optional>

#include "core/case_table.h"
#include "core/files.h"
#include "core/interrupt.h"
#include "core/line_blocks.h"
#include "methods/reformat/reformat_rules.h"

namespace tabrino {

Message output_append_question(const std::string& output) {
    return question(output + std::string(text::kTempNotEmpty), Buttons::YesNoCancel,
                    Icon::Exclamation, text::kTempTitle);
}

Message reformat_end_message(const std::string& output) {
    return notice(std::string(text::kSavedIn) + output + std::string(text::kViewFromFileMenu),
                  Icon::None);
}

RecordBuilder::RecordBuilder(const std::vector<SpecRow>& rows, std::size_t last_row,
                             const FormatLocale& locale, bool utf8, std::size_t sampled)
    : capacity_(last_row + 1) {
    auto add_plain = [this](std::size_t r) {
        if (!parts_.empty() && parts_.back().rule == kPlainRun && parts_.back().end == r)
            ++parts_.back().end;
        else
            parts_.push_back({kPlainRun, r, r + 1});
    };
    for (std::size_t r = 0; r < last_row; ++r) {
        if (r >= rows.size()) {
            // A short grid: sampled rows, then empty ones, which yield nothing.
            if (r >= sampled)
                break;
            add_plain(r);
            continue;
        }
        RowRule rule(rows[r], r, capacity_, locale, utf8);
        if (!rule.yields_field())
            continue;
        if (rule.plain()) {
            add_plain(r);
            continue;
        }
        parts_.push_back({rules_.size(), r, r + 1});
        rules_.push_back(std::move(rule));
    }
    // The rules no longer move: steps may point at them.
    for (const Part& part : parts_) {
        Step step{};
        if (part.rule == kPlainRun) {
            step.kind = Step::Kind::Plain;
            step.first = part.first;
            step.end = part.end;
            steps_.push_back(step);
            continue;
        }
        const RowRule& rule = rules_[part.rule];
        const FormatRule& format = rule.format();
        step.rule = &rule;
        step.kind = rule.merges_as_is() ? Step::Kind::Merge : Step::Kind::Rule;
        step.end = rule.position();
        step.alpha = format.alpha();
        step.numeric = format.numeric();
        if (rule.formats_one_field()) {
            step.first = rule.source();
            if (format.as_is()) {
                step.kind = Step::Kind::AsIs;
            } else if (format.byte_table() != nullptr) {
                step.kind = Step::Kind::Table;
                step.table = format.byte_table();
                const CaseTable& cases = case_table();
                step.case_from = step.table == cases.upper ? 'a' : step.table == cases.lower ? 'A' : '\0';
            } else if (format.all_trim()) {
                step.kind = Step::Kind::Trim;
            } else if (format.puts_bytes()) {
                step.kind = format.mask() ? Step::Kind::Mask : Step::Kind::Put;
            } else if (format.picture() != nullptr) {
                step.kind = Step::Kind::Picture;
                step.picture = format.picture();
            }
        }
        steps_.push_back(step);
    }
}

namespace {

// Short values of a pass in one sixteen-byte block: the value lies in a line
// whose source is readable up to `readable`. A value longer than a block or
// too near the end of what is readable takes the general code, and so does
// one with bytes of 0x80 and above (case) or repeated spaces inside (trim):
// those return nullptr. They may store a whole block at `to`, within a
// pass's slack.
#if defined(__SSE2__)
// Upper or Lower Case on 8-bit text below 0x80, where the case table only
// shifts the 26 letters from `from` by 32.
inline char* ascii_case_block(std::string_view in, const char* readable, char from, char* to) {
    const std::size_t n = in.size();
    if (n == 0)
        return to; // a field past the record's end has no bytes to load
    if (n > 16 || readable - in.data() < 16)
        return nullptr;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data()));
    const unsigned keep = (1U << n) - 1;
    if ((static_cast<unsigned>(_mm_movemask_epi8(v)) & keep) != 0)
        return nullptr;
    // Bytes below 0x80 compare the same as signed bytes.
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(from - 1))),
                                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(from + 26))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_xor_si128(v, _mm_and_si128(letter, _mm_set1_epi8(0x20))));
    return to + n;
}

// is_numeric() for a value whose sixteen bytes are readable: digits with at
// most one point among them are settled from one block, without a branch per
// digit; any other value takes is_numeric().
inline bool is_numeric_block(std::string_view in, const char* readable) {
    const std::size_t n = in.size();
    if (n == 0 || n > 16 || readable - in.data() < 16)
        return is_numeric(in);
    const unsigned keep = (1U << n) - 1;
    const unsigned others = ~digit_bytes(in.data()) & keep;
    // All digits, or digits around one point with a digit before it.
    if (others == 0)
        return true;
    const auto at = static_cast<unsigned>(std::countr_zero(others));
    const char c = in[at];
    if (at > 0 && c == '.' && (others & (others - 1)) == 0)
        return true;
    // Digits, then a byte that is no point, exponent or blank: no number.
    if (at > 0 && c != '.' && c != 'e' && c != 'E' && c != ' ')
        return false;
    return is_numeric(in);
}

// All Trim of a value whose spaces inside stand alone: the bytes from its
// first non-space to its last.
inline char* all_trim_block(std::string_view in, const char* readable, char* to) {
    const std::size_t n = in.size();
    if (n == 0)
        return to; // a field past the record's end has no bytes to load
    if (n > 16 || readable - in.data() < 16)
        return nullptr;
    const unsigned keep = (1U << n) - 1;
    const unsigned spaces = equal_bytes(in.data(), _mm_set1_epi8(' ')) & keep;
    const unsigned text = ~spaces & keep;
    if (text == 0)
        return to; // only spaces
    const auto first = static_cast<unsigned>(std::countr_zero(text));
    const auto last = static_cast<unsigned>(std::bit_width(text)) - 1;
    const unsigned inside = spaces & ~((1U << first) - 1) & ((2U << last) - 1);
    if ((inside & (inside >> 1)) != 0)
        return nullptr;
    return RecordWriter::copy_blocks(to, in.data() + first, last - first + 1, readable);
}
#else
inline bool is_numeric_block(std::string_view in, const char*) { return is_numeric(in); }
inline char* ascii_case_block(std::string_view, const char*, char, char*) { return nullptr; }
inline char* all_trim_block(std::string_view, const char*, char*) { return nullptr; }
#endif

} // namespace

template <class Record>
bool RecordBuilder::build(const Record& record, TextBuffer& out, std::string& message) {
    mask_errors_.clear();
    if (record.size() > capacity_) {
        message = "A source record has " + std::to_string(record.size()) +
                  " fields; this spec takes records of at most " + std::to_string(capacity_) +
                  " fields.";
        return false;
    }
    out.clear();
    std::size_t count = 0;
    for (const Part& part : parts_) {
        if (part.rule == kPlainRun) {
            // As a rule without a format quotes it: by its entry, and an unquoted
            // entry only when it is not a number.
            for (std::size_t r = part.first; r < part.end; ++r) {
                if (count++ > 0)
                    out.push_back(',');
                const std::string_view value = record.value(r);
                if (record.unquoted(r) && is_numeric(value)) {
                    out.append(value);
                } else {
                    out.push_back('"');
                    out.append(value);
                    out.push_back('"');
                }
            }
            continue;
        }
        const RowRule& rule = rules_[part.rule];
        // Most fields are quoted, so the quote goes in first and comes out
        // again for the few that are not.
        if (count > 0)
            out.push_back(',', '"');
        else
            out.push_back('"');
        const std::size_t at = out.size();
        bool number = false;
        switch (rule.append_value(record, out, number, message)) {
        case ValueStatus::Ok: break;
        case ValueStatus::MaskError: mask_errors_.push_back(message); break;
        case ValueStatus::Fail: return false;
        }
        const bool entry_unquoted = record.unquoted(rule.position());
        // The usual case (a quoted entry, a row that is not Numeric) is settled
        // without reading the value back.
        if (!quoting_reads_value(rule.format(), entry_unquoted)) {
            out.push_back('"');
            ++count;
            continue;
        }
        std::string_view text(out.data() + at, out.size() - at);
        Quoting q = decide_quoting(rule.format(), entry_unquoted, text, number);
        if (q == Quoting::NotNumeric) {
            message = std::string(text::kNonNumeric) + std::string(text) + ")";
            return false;
        }
        if (q == Quoting::Quoted)
            out.push_back('"');
        else
            out.erase(at - 1, 1);
        ++count;
    }
    if (count == 0) {
        message = "No row of the spec gives a field for this record, so it "
                  "would be written as an empty line.";
        return false;
    }
    return true;
}

template bool RecordBuilder::build(const SourceRecord&, TextBuffer&, std::string&);
template bool RecordBuilder::build(const LineRecord&, TextBuffer&, std::string&);

char* RecordBuilder::build_in_place(const LineRecord& record, char* o, char* const limit) {
    if (record.size() > capacity_ || record.padded() < capacity_ || steps_.empty())
        return nullptr;
    char* const begin = o;
    // Every field but the first follows a comma: the comma is stored, and
    // stepped over unless the field is the record's first.
    auto comma = [begin](char*& to) {
        *to = ',';
        to += to != begin;
    };
    // A value at [at, end) that its entry or its row may leave unquoted, with
    // its opening quote before it: the quote dropped, or the closing one put
    // after it. nullptr when the value must be a number and is not.
    auto close = [](char* at, char* end, bool entry_unquoted, const Step& step, bool number) -> char* {
        if (step.alpha || !(entry_unquoted || step.numeric)) {
            *end = '"';
            return end + 1;
        }
        if (number || is_numeric(std::string_view(at, static_cast<std::size_t>(end - at)))) {
            std::memmove(at - 1, at, static_cast<std::size_t>(end - at));
            return end - 1;
        }
        if (!entry_unquoted)
            return nullptr;
        *end = '"';
        return end + 1;
    };
    for (const Step& step : steps_) {
        switch (step.kind) {
        case Step::Kind::Plain:
            for (std::size_t r = step.first; r < step.end; ++r) {
                const std::string_view value = record.at(r);
                // A comma, two quotes and the value.
                if (static_cast<std::size_t>(limit - o) < value.size() + 3)
                    return nullptr;
                comma(o);
                const bool bare = record.unquoted_at(r) && is_numeric_block(value, record.readable());
                *o = '"';
                o += !bare;
                o = RecordWriter::copy_blocks(o, value.data(), value.size(), record.readable());
                *o = '"';
                o += !bare;
            }
            break;
        case Step::Kind::AsIs:
        case Step::Kind::Table:
        case Step::Kind::Trim:
        case Step::Kind::Mask:
        case Step::Kind::Put: {
            const std::string_view value = record.at(step.first);
            const std::size_t most = step.kind == Step::Kind::Put || step.kind == Step::Kind::Mask
                                         ? step.rule->format().put_room(value.size())
                                         : value.size();
            if (static_cast<std::size_t>(limit - o) < most + 3)
                return nullptr;
            comma(o);
            *o++ = '"';
            char* const at = o;
            if (step.kind == Step::Kind::AsIs) {
                o = RecordWriter::copy_blocks(o, value.data(), value.size(), record.readable());
            } else if (step.kind == Step::Kind::Table) {
                char* const cased =
                    step.case_from != '\0' ? ascii_case_block(value, record.readable(), step.case_from, o) : nullptr;
                if (cased != nullptr) {
                    o = cased;
                } else {
                    for (const char c : value)
                        *o++ = step.table[static_cast<unsigned char>(c)];
                }
            } else {
                char* const put = step.kind == Step::Kind::Trim ? all_trim_block(value, record.readable(), o)
                                  : step.kind == Step::Kind::Mask ? step.rule->format().put_mask_block(value, o)
                                                                  : nullptr;
                o = put != nullptr ? put : step.rule->format().put(value, o);
            }
            o = close(at, o, record.unquoted_at(step.end), step, false);
            if (o == nullptr)
                return nullptr;
            break;
        }
        case Step::Kind::Merge:
        case Step::Kind::Picture:
        case Step::Kind::Rule: {
            // A comma and the opening quote, then room for the closing one.
            if (limit - o < 3)
                return nullptr;
            comma(o);
            *o++ = '"';
            char* const at = o;
            bool number = false;
            char* end = nullptr;
            if (step.kind == Step::Kind::Merge) {
                end = step.rule->write_merged(record, o, limit - 1);
                if (end == nullptr)
                    return nullptr;
            } else if (step.kind == Step::Kind::Picture) {
                end = step.picture->format_usual(record.at(step.first), step.rule->format().locale(), o,
                                                 limit - 1, record.readable());
            }
            if (end == nullptr) {
                TextBuffer value = TextBuffer::over(o, limit - 1);
                if (step.rule->append_value(record, value, number, step_message_) != ValueStatus::Ok ||
                    value.data() != o)
                    return nullptr;
                end = o + value.size();
            }
            o = end;
            o = close(at, o, record.unquoted_at(step.end), step, number);
            if (o == nullptr)
                return nullptr;
            break;
        }
        }
    }
    return o;
}

namespace {

// The window's progress bar moves every this many written records.
constexpr std::uint64_t kProgressEvery = 5;

// Beyond this the record buffer is given back after the record is written.
constexpr std::size_t kKeptRecordBuffer = 1024 * 1024;

// A long record goes to the writer a buffer's worth at a time, so that the
// writer's buffer never grows to hold a second copy of it.
void write_in_pieces(RecordWriter& out, std::string_view text) {
    constexpr std::size_t kPiece = RecordWriter::kDefaultBuffer;
    while (text.size() > kPiece) {
        out.write(text.substr(0, kPiece));
        text.remove_prefix(kPiece);
    }
    out.write(text);
}

class ReformatJob final : public JobMethod, private SplitPassHook {
public:
    ReformatJob(const ReformatRequest& request, std::size_t last_row, ReformatView* view)
        : request_(request), last_row_(last_row), view_(view) {}

    // The rows are prepared for the source's text: on UTF-8 the formats count
    // characters.
    void use_text(const TextFormat& text) override {
        builder_.emplace(request_.rows, last_row_, request_.locale, text.utf8(), request_.sampled_fields);
    }

    bool check(JobHost& host) override {
        if (!builder_)
            use_text(TextFormat{});
        // The source opens before the output is looked at, so an unreadable
        // source is refused without asking about TEMP.TXT first.
        std::string error;
        if (!open_for_reading(request_.source, error)) {
            host.ask(notice("Cannot open the source file \"" + request_.source + "\": " + error + "."));
            return false;
        }
        length_ = file_length(request_.source).value_or(0);
        host_ = &host;
        return true;
    }

    Step convert(JobContext& ctx) override {
        start(ctx);
        ctx.yield();
        if (ctx.stop_confirmed()) {
            ctx.host.reset_stop();
            return Step::Abort;
        }
        std::string_view line;
        if (!ctx.source.next_line(line))
            return Step::End;
        if (is_blank(line))
            return Step::Uncounted;

        reserve_fields(line, record_.fields);
        if (ctx.splitter.split(line, ctx.source, record_.fields, split_options_) != SplitResult::Ok)
            return ctx.fail(std::string(text::kOpenQuotedField));

        // The record is built in one reused buffer and written once it is whole:
        // a run-ending field leaves nothing of its record behind. Room for a
        // record as long as its source is made first, so that a long one is not
        // copied as it grows.
        record_text_.clear();
        record_text_.room(ctx.splitter.record().size() + 2);
        const bool built = builder_->build(record_, record_text_, message_);
        for (const std::string& mask_error : builder_->mask_errors())
            ctx.host.ask(notice(mask_error));
        if (!built)
            return ctx.fail(message_);
        record_text_.append("\r\n", 2);
        // The record is whole: the writer need not keep a second copy of a long
        // one until it is, and sends it out a buffer's worth at a time.
        const bool unhold = record_text_.size() > kKeptRecordBuffer && ctx.destination.holding();
        if (unhold)
            ctx.destination.release_hold();
        write_in_pieces(ctx.destination, record_text_.view());
        if (unhold)
            ctx.destination.hold();
        record_text_.discard_if_larger_than(kKeptRecordBuffer);
        if (++written_ % kProgressEvery == 0)
            ctx.host.progress(ctx.source.position() + 1, length_);
        return Step::Counted;
    }
    // The lines lying whole in the source's buffer, many records at a time
    // straight into the writer's buffer. A line the pass does not take (blank,
    // long, a quoted field that goes on, a record that ends the run or has a
    // mask error, one too long for the room left) ends the pass before it, and
    // the frame converts it as any record, with its messages. A stop asked
    // for is seen by convert(), record by record.
    RecordRun convert_run(JobContext& ctx, const RunStart& run_start) override {
        start(ctx);
        if (interrupt_requests() > 0)
            return convert_run_of(*this, ctx, run_start);
        const RecordRun run = convert_lines_in_passes(
            ctx, run_start, 3,
            [this](std::string_view line, const char* readable, char* o, char* o_end) {
                return record_at(line, readable, o, o_end);
            });
        // The run counts its records (this job counts what it writes).
        written_ += run.counted;
        if (run.converted)
            ctx.host.progress(ctx.source.position() + 1, length_);
        return run;
    }

private:
    void start(JobContext& ctx) {
        if (started_)
            return;
        started_ = true;
        split_options_.hook_yields = ctx.calls.yield;
        if (view_ != nullptr)
            view_->show_stop_button(true);
    }

    // The record of a line of a pass with its line end at o, or nullptr when
    // the pass leaves the line to convert(). The source is readable up to
    // `readable`, past the line.
    char* record_at(std::string_view line, const char* readable, char* o, char* o_end) {
        // Room for the line end first: a buffer whose limit lay before its
        // start would take any record as fitting.
        if (o_end - o < 2 || is_blank(line) || !line_record_.split(line, readable, builder_->capacity()))
            return nullptr;
        // Built in place; a record that outgrows the room is left to convert().
        char* const end = builder_->build_in_place(line_record_, o, o_end - 2);
        if (end == nullptr)
            return nullptr;
        end[0] = '\r';
        end[1] = '\n';
        return end + 2;
    }

    // Only a yield per field: the run polls the stop once per record.
    void after_pass() override { host_->yield(); }

    const ReformatRequest& request_;
    std::size_t last_row_;
    std::optional<RecordBuilder> builder_;
    ReformatView* view_;
    std::uint64_t length_ = 0;
    std::uint64_t written_ = 0;
    bool started_ = false;
    JobHost* host_ = nullptr;
    SplitOptions split_options_{.hook = this, .hook_polls = false};
    // Reused from record to record.
    SourceRecord record_;
    LineRecord line_record_;
    TextBuffer record_text_;
    std::string message_;
};

} // namespace

std::vector<PreviewRecord> preview_records(const ReformatRequest& request, std::size_t previous_last_row,
                                           std::size_t max_records, const std::atomic<bool>* cancelled) {
    std::vector<PreviewRecord> records;
    std::string error;
    auto file = open_for_reading(request.source, error);
    if (!file) {
        records.push_back({{}, {}, "Cannot open the source file \"" + request.source + "\": " + error + "."});
        return records;
    }
    LineReader reader(std::move(*file));
    RecordBuilder builder(request.rows,
                          last_spec_row(request.rows, previous_last_row, request.sampled_fields),
                          request.locale, reader.detect(request.text).utf8(), request.sampled_fields);
    FieldSplitter splitter;
    SourceRecord record;
    TextBuffer built_text;
    std::string message;
    std::string_view line;
    while (records.size() < max_records && !(cancelled != nullptr && cancelled->load()) &&
           reader.next_line(line)) {
        if (is_blank(line))
            continue;
        PreviewRecord& out = records.emplace_back();
        if (splitter.split(line, reader, record.fields) != SplitResult::Ok) {
            out.failure = reader.error().empty() ? std::string(text::kOpenQuotedField) : reader.error();
            break;
        }
        const bool built = builder.build(record, built_text, message);
        out.notices = builder.mask_errors();
        if (!built) {
            out.failure = message;
            break;
        }
        out.text.assign(built_text.view());
    }
    if (!reader.error().empty() && (records.empty() || records.back().failure.empty()))
        records.push_back({{}, {}, reader.error()});
    return records;
}

JobResult ReformatSession::run(JobHost& host, const ReformatRequest& request, ReformatView* view) {
    last_row_ = last_spec_row(request.rows, last_row_, request.sampled_fields);
    ReformatJob job(request, last_row_, view);

    JobPolicy policy;
    policy.names = NameChecks::SameFileOnly;
    policy.method_checks = MethodChecksAt::BeforeDestinationPolicy;
    policy.destination = DestinationPolicy::AppendPrompt;
    policy.append_question = output_append_question;
    policy.source_open_failed = notice("Cannot open the source file \"" + request.source + "\".");
    policy.destination_open_failed =
        notice("Cannot open the output file \"" + request.output + "\" for appending.");
    policy.busy = BusyAt::BeforeOpen;
    policy.first_failure_ends = true;
    policy.counting = Counting::ByMethod;
    policy.poll = StopPoll::ByMethod;
    // The window's bar moves every fifth written record, from the fifth on.
    policy.frame_progress = false;
    policy.stop_question = Message{std::string(text::kReformatAbortQuestion), Buttons::YesNoCancel,
                                   Icon::Question, std::string(text::kStopTitle),
                                   MessageKind::StopQuestion};

    JobResult r = run_job(host, JobFiles{request.source, request.output, false, request.text}, policy, job);
    using Outcome = JobResult::Outcome;
    if (view != nullptr && r.outcome != Outcome::Refused) {
        view->show_stop_button(false);
        if (r.outcome == Outcome::Stopped || (r.outcome == Outcome::Completed && r.failure.empty()))
            view->hide_progress();
    }
    if (r.outcome == Outcome::Completed && r.failure.empty())
        host.ask(reformat_end_message(request.output));
    return r;
}

} // namespace tabrino
