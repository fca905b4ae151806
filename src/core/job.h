#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // The stop poll is never skipped.
    struct RecordCalls {
        bool count = true;
        bool progress = true;
        bool yield = true;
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

protected:
    ~JobMethod() = default;
};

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
