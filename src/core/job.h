#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/interrupt.h"
#include "core/line_blocks.h"
#include "core/line_reader.h"
#include "core/message.h"
#include "core/messages.h"
#include "core/record_writer.h"
#include "core/split_fields.h"

namespace tabrino {

enum class Box { Source, Destination, Third, Fourth };

// None: go on. Requested: the user pressed Stop; the job asks before it stops.
// Forced: the window is closing or the program exits; the job stops at once.
enum class StopState { None, Requested, Forced };

// Everything a job needs from outside: the desktop window, the command line and
// tests each implement it.
class JobHost {
public:
    virtual Button ask(const Message& m) = 0;
    virtual void focus(Box b) = 0;
    virtual void show_count(std::uint64_t n) = 0;
    virtual void clear_count() = 0;
    // Lets the user interface breathe; must be cheap, it runs once per record.
    virtual void yield() = 0;
    virtual StopState stop_state() const = 0;
    virtual void reset_stop() = 0;
    virtual void set_busy(bool on) = 0;
    // Bytes of the source read so far and its length (0 when unknown).
    virtual void progress(std::uint64_t /*read*/, std::uint64_t /*total*/) {}
    // The text of the source, once the run has opened it.
    virtual void text_decided(const TextFormat& /*text*/) {}

    // Which of the calls after each record the host needs. One that shows
    // nothing while a run goes (the command line) spares the frame a few
    // calls per record: its count is then given once, at the end of the run.
    // The stop poll is never skipped. `stop` false says the host's stop can
    // only come from outside (Ctrl-C, interrupt.h): it is asked only once the
    // interrupt count, read inline, shows one. A host that takes none of
    // these calls lets a method convert runs of records (convert_run()).
    struct RecordCalls {
        bool count = true;
        bool progress = true;
        bool yield = true;
        bool stop = true;
    };
    virtual RecordCalls record_calls() const { return {}; }

protected:
    ~JobHost() = default;
};

struct JobFiles {
    std::string source;
    std::string destination;
    // "-" names standard input or output (the command line only).
    bool dash_is_standard_stream = false;
    // The encoding and line ends the user chose; Automatic looks at the source.
    TextChoice text{};
};

// Where a window departs from the frame, as data.
enum class NameChecks {
    Standard,     // blank source, blank destination, same name (plain box)
    Utility,      // the utilities' wording, focus, same-name after the method checks
    EitherEmpty,  // one message when either box is exactly empty; then same file
    SameFileOnly, // no text checks; one file under two names is still refused
};
enum class MethodChecksAt { AfterEmptyChecks, BeforeDestinationPolicy, AfterDestinationPolicy };
enum class DestinationPolicy {
    AppendPrompt,          // ask before appending to a non-empty destination
    AppendPromptAfterOpen, // the same, asked after the destination is opened
    RefuseNonEmpty,        // a non-empty destination is refused
};
enum class OpenOrder { SourceFirst, DestinationFirst };
enum class BusyAt { EachRecord, BeforeLoop, BeforeOpen };
// Either way only a Step::Counted goes up on the counter; EachRecord methods
// count every record they write, ByMethod ones decide record by record.
enum class Counting { EachRecord, ByMethod, None };
enum class StopPoll { EachRecord, ByMethod };

struct JobPolicy {
    NameChecks names = NameChecks::Standard;
    MethodChecksAt method_checks = MethodChecksAt::AfterDestinationPolicy;
    DestinationPolicy destination = DestinationPolicy::AppendPrompt;
    // Builds the append question from the destination path.
    std::function<Message(const std::string&)> append_question;
    OpenOrder open = OpenOrder::SourceFirst;
    // The box shown when a file cannot be opened; nothing means the failure is
    // kept as the run's failure and shown by the final report.
    std::optional<Message> source_open_failed = notice(text::kInvalidSource);
    std::optional<Message> destination_open_failed = notice(text::kInvalidDestination);
    BusyAt busy = BusyAt::EachRecord;
    bool first_failure_ends = false;
    Counting counting = Counting::EachRecord;
    bool clear_counter_at_start = false;
    StopPoll poll = StopPoll::EachRecord;
    Icon report_icon = Icon::Exclamation;
    // The frame reports the bytes read after each record; a method that shows
    // progress its own way turns this off.
    bool frame_progress = true;
    Message stop_question{std::string(text::kAbortQuestion), Buttons::YesNoCancel, Icon::Question,
                          std::string(text::kStopTitle), MessageKind::StopQuestion};

    // Why the settings cannot be carried out together, or nothing when they can.
    std::string problem() const;
};

Message standard_append_question(const std::string& destination);

class JobContext;
struct RecordRun;

// Where a run of records starts: the records before it, and the failed writes
// the frame has already seen (a later one, even one in a write still going on,
// ends the run).
struct RunStart {
    std::uint64_t count = 0;
    std::size_t write_failures = 0;
};

// What one call of a method's conversion did.
enum class Step {
    Counted,   // one record (or group) written and counted
    Uncounted, // something written that the counter does not count
    End,       // the method is done although the source may hold more
    Abort,     // the user confirmed a stop inside the method
    Fail,      // a failure that ends the run (see JobContext::fail)
};

class JobMethod {
public:
    // The source's text, decided before any check: a method that takes typed text
    // or counts characters prepares for it here.
    virtual void use_text(const TextFormat& /*text*/) {}
    // The method's own checks; each shows its message through the host and
    // returns false to end the job before anything is opened.
    virtual bool check(JobHost& /*host*/) { return true; }
    // Reads one record (or whatever unit the method works in) from the source and
    // writes its conversion. Called while the source is not at its end.
    virtual Step convert(JobContext& ctx) = 0;
    // For a host that takes no call per record (see RecordRun): converts
    // records one after another without returning to the frame, for a
    // buffer's worth of the source at most. By default it offers none.
    virtual RecordRun convert_run(JobContext& ctx, const RunStart& start);
    // True when the method's runs do so little per byte that their
    // destination is best written on the converting thread: a thread of its
    // own would overlap little and take every buffer across cores.
    virtual bool light_runs() const { return false; }

protected:
    ~JobMethod() = default;
    // The loop of convert_run() for a final Method, in the file of its
    // convert() (or convert_line()): the call needs no table and is inlined.
    template <class Method>
    static RecordRun convert_run_of(Method& method, JobContext& ctx, const RunStart& start);
};

// What convert_run() did. Each record it converted was held, converted and
// released as the frame would.
// A line method's run takes the lines lying whole in the source's buffer;
// another method's ends at the source's end or once a buffer's length has
// been read, so that progress is still shown. Either ends after a record in
// whose course a stop was asked for from outside (an interrupt), and at the
// first record that is not plain: a step other than Counted or Uncounted, a
// source cut short, a failed write, or a failure noted where the first one
// ends the run. That record is left held, its step in `step`, for the frame
// to finish as it finishes any record.
struct RecordRun {
    bool offered = true;        // false: the method never converts this way
    bool converted = false;     // at least one record was converted
    std::uint64_t counted = 0;  // plain records that went up on the counter
    bool open = false;          // the last record is not plain and still held
    Step step = Step::Counted;  // that record's step
    bool had_failure = false;   // a failure was noted before that record
};

inline RecordRun JobMethod::convert_run(JobContext&, const RunStart&) {
    RecordRun none;
    none.offered = false;
    return none;
}

// A method that converts one source line at a time: reads the line, then
// converts it (the method may read further lines, as field continuation does).
class LineMethod : public JobMethod {
public:
    Step convert(JobContext& ctx) final;

protected:
    virtual Step convert_line(std::string_view line, JobContext& ctx) = 0;
    ~LineMethod() = default;
};

// What a method sees during the run.
class JobContext {
public:
    JobContext(JobHost& h, const JobPolicy& p, LineReader& in, RecordWriter& out)
        : host(h), policy(p), source(in), destination(out), calls(h.record_calls()) {}

    JobHost& host;
    const JobPolicy& policy;
    LineReader& source;
    RecordWriter& destination;
    // What the host needs after each record (and each pass inside one).
    const JobHost::RecordCalls calls;
    // The source's text; records are written in it (UTF-16 as UTF-8).
    TextFormat text{};
    // Reused between records so that splitting allocates nothing in steady state.
    FieldSplitter splitter;
    std::vector<Field> fields;

    // Remembers a failure that does not end the run by itself.
    void note_failure(std::string description) { last_failure = std::move(description); }
    // Remembers a failure and returns Step::Fail to end the run.
    Step fail(std::string description) {
        last_failure = std::move(description);
        return Step::Fail;
    }
    // The stop poll: true when the user confirmed the stop (or it was forced).
    bool stop_confirmed() {
        if (!calls.stop && interrupt_requests() == 0)
            return false;
        const StopState state = host.stop_state();
        return state != StopState::None && stop_asked(state);
    }
    // Lets the window breathe; nothing for a host that takes no yields.
    void yield() {
        if (calls.yield)
            host.yield();
    }
    // Yield, then the stop poll, for methods that poll more often than per record.
    bool yield_and_poll() {
        yield();
        return stop_confirmed();
    }
    // For a method in the middle of a long record (every so many pieces): yields;
    // true, with the step to return, when the record grew past the limit (a
    // failure) or the user confirmed a stop, asked at most once per record.
    // Either way nothing of the record is written.
    bool long_record_ends(Step& step);

    std::string last_failure;

private:
    // The poll once a stop was asked for or forced.
    bool stop_asked(StopState state);
    // Where the record starts in which the user declined a stop inside it.
    std::optional<std::uint64_t> declined_inside_;
};

inline Step LineMethod::convert(JobContext& ctx) {
    std::string_view line;
    if (!ctx.source.next_line(line))
        return Step::End;
    return convert_line(line, ctx);
}

// What one pass of convert_in_passes() converted: `records` whole records
// made of the first `bytes` bytes (`lines` lines) of the lines given, their
// output ending at `end`. No record: nothing is taken.
struct Pass {
    std::size_t bytes = 0;
    std::uint64_t lines = 0;
    std::uint64_t records = 0;
    char* end = nullptr;
};

// What a pass takes from the source: the lines lying whole in its buffer, or
// all the bytes lying in it (for a method that reads bytes, not lines).
enum class PassOf { Lines, Bytes };

// A run (see JobMethod::convert_run) that converts the lines lying whole in
// the source's buffer (or its bytes) many at a time, straight into the
// writer's buffer.
// `convert(lines, limit, out)` converts the whole records at the start of
// `lines` whose source ends within `limit` bytes, writing at `out`, which has
// room for `per_byte` bytes per byte of that limit, `extra` more and
// kStoreSlack. A pass never makes the writer's buffer grow (when its room is
// short it flushes first), and its records reach the file whole: a flush
// happens only before them. A record longer than a pass is left to the frame.
// The run ends after a failed write (the last record left open, as for a
// record after which a write failed) and once a stop was asked for from
// outside.
template <class Convert>
RecordRun convert_in_passes(JobContext& ctx, const RunStart& start, std::size_t per_byte, std::size_t extra,
                            Convert&& convert, PassOf of = PassOf::Lines) {
    constexpr std::size_t kShortest = 8 * 1024;
    constexpr std::size_t kSlack = RecordWriter::kStoreSlack;
    const std::size_t whole = (RecordWriter::kDefaultBuffer - extra - kSlack) / per_byte;
    const bool counting = ctx.policy.counting != Counting::None;
    LineReader& in = ctx.source;
    RecordWriter& out = ctx.destination;
    RecordRun run;
    std::string_view lines = of == PassOf::Lines ? in.buffered_lines() : in.buffered_bytes();
    while (!lines.empty()) {
        const std::size_t room = out.room();
        const std::size_t fits = room < per_byte * kShortest + extra + kSlack
                                     ? whole
                                     : std::min(whole, (room - extra - kSlack) / per_byte);
        const std::size_t limit = std::min(lines.size(), fits);
        out.hold_record(start.count + run.counted);
        char* const first = out.reserve(per_byte * limit + extra + kSlack);
        const Pass pass = convert(lines, limit, first);
        if (pass.records == 0) {
            out.release_hold();
            break;
        }
        out.commit(static_cast<std::size_t>(pass.end - first));
        if (of == PassOf::Lines)
            in.take_lines(pass.bytes, pass.lines);
        else
            in.take_bytes(pass.bytes);
        lines.remove_prefix(pass.bytes);
        run.converted = true;
        if (out.failures() != start.write_failures) {
            if (counting)
                run.counted += pass.records - 1;
            run.open = true;
            run.step = Step::Counted;
            break;
        }
        out.release_hold();
        if (counting)
            run.counted += pass.records;
        if (interrupt_requests() > 0)
            break;
    }
    return run;
}

// convert_in_passes() for a method that converts each line on its own:
// `convert(line, readable, o, o_end)` writes the record of one line (without
// its line end) at o and returns where it ends, or nullptr when the line is
// not one it converts in a pass (its worst case needs more room than
// o_end - o, or its record goes on past the line), which ends the pass before
// it. It may store up to kStoreSlack bytes past o_end, and read the source up
// to `readable`, past the line's end, for block copies. `per_byte` is the
// output expected per byte of source: it only sizes the passes.
template <class Convert>
RecordRun convert_lines_in_passes(JobContext& ctx, const RunStart& start, std::size_t per_byte, Convert&& convert) {
    const bool lf = ctx.source.format().line_ends == LineEnds::LF;
    const char line_end = lf ? '\n' : '\r';
    return convert_in_passes(ctx, start, per_byte, 0, [&](std::string_view lines, std::size_t limit, char* o) {
        const char* p = lines.data();
        const char* const stop = p + lines.size();
        const char* const budget = p + limit;
        char* const o_end = o + per_byte * limit;
        Pass pass;
        while (p < budget) {
            const void* at = std::memchr(p, line_end, static_cast<std::size_t>(budget - p));
            if (at == nullptr)
                break;
            const char* next = nullptr;
            const char* const e = pass_line_text_end(p, static_cast<const char*>(at), stop, lf, next);
            char* const written = convert(std::string_view(p, static_cast<std::size_t>(e - p)), stop, o, o_end);
            if (written == nullptr)
                break;
            o = written;
            p = next;
            ++pass.records;
            pass.bytes = static_cast<std::size_t>(p - lines.data());
            pass.end = o;
        }
        pass.lines = pass.records;
        return pass;
    });
}

template <class Method>
RecordRun JobMethod::convert_run_of(Method& method, JobContext& ctx, const RunStart& start) {
    LineReader& in = ctx.source;
    RecordWriter& out = ctx.destination;
    const std::uint64_t count = start.count;
    const std::size_t failures = start.write_failures;
    const bool counting = ctx.policy.counting != Counting::None;
    const bool failure_ends = ctx.policy.first_failure_ends;
    RecordRun run;
    auto hold = [&] {
        run.converted = true;
        run.had_failure = !ctx.last_failure.empty();
        out.hold_record(count + run.counted);
    };
    // Releases a plain record and says whether the run goes on; keeps any
    // other held for the frame.
    auto release = [&](Step step) {
        const bool plain = (step == Step::Counted || step == Step::Uncounted) && !in.cut_short() &&
                           out.failures() == failures && !(failure_ends && !ctx.last_failure.empty());
        if (!plain) {
            run.open = true;
            run.step = step;
            return false;
        }
        out.release_hold();
        if (counting && step == Step::Counted)
            ++run.counted;
        return interrupt_requests() == 0;
    };
    if constexpr (std::is_base_of_v<LineMethod, Method>) {
        // The lines lying whole in the buffer; the frame reads the one that
        // does not.
        std::string_view line;
        while (in.next_buffered_line(line)) {
            hold();
            if (!release(method.convert_line(line, ctx)))
                break;
        }
    } else {
        const std::uint64_t until = in.position() + LineReader::kDefaultBuffer;
        do {
            hold();
            if (!release(method.convert(ctx)))
                break;
        } while (in.position() < until && !in.at_end());
    }
    return run;
}

struct JobResult {
    enum class Outcome {
        Refused,   // ended before anything was written: a check, a question, an open
        Completed, // reached the end of the source (failure may still hold the report)
        Stopped,   // the user confirmed a stop
        Failed,    // a failure ended the run early
    };
    Outcome outcome = Outcome::Refused;
    std::uint64_t count = 0;
    // The description shown by the final report, empty when none was shown.
    std::string failure;
    // The text the run read its source by.
    TextFormat text{};
};

// The Execute sequence every method window shares: checks, destination policy,
// method checks, open, record loop with count, yield and stop poll, closing step,
// final error report.
JobResult run_job(JobHost& host, const JobFiles& files, const JobPolicy& policy, JobMethod& method);

} // namespace tabrino
