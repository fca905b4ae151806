#include "core/job.h"

#include <algorithm>
#include <unistd.h>

#include "core/case_table.h"
#include "core/files.h"
#include "core/interrupt.h"

namespace tabrino {

Message standard_append_question(const std::string& /*destination*/) {
    return question(text::kAppendQuestion, Buttons::OkCancel, Icon::Question);
}

bool JobContext::stop_asked(StopState state) {
    switch (state) {
    case StopState::None: return false;
    case StopState::Forced: return true;
    case StopState::Requested: return host.ask(policy.stop_question) == Button::Yes;
    }
    return false;
}

namespace {

using Outcome = JobResult::Outcome;

bool same_name(const std::string& a, const std::string& b) {
    return to_upper(trim_spaces(a)) == to_upper(trim_spaces(b)) || same_existing_file(a, b);
}

bool is_stream(const JobFiles& f, const std::string& path) {
    return f.dash_is_standard_stream && path == "-";
}

// One file under two names through a standard stream: `tab2csv data.txt - >>
// data.txt` would read what it appends for ever. Only regular files compare.
bool stream_is_the_other_file(const JobFiles& f) {
    const bool in = is_stream(f, f.source), out = is_stream(f, f.destination);
    if (in && out)
        return streams_are_one_file();
    return in ? stream_is_file(STDIN_FILENO, f.destination) : stream_is_file(STDOUT_FILENO, f.source);
}

// Refuses the job with a box and, where asked, moves the focus.
JobResult refuse(JobHost& host, const Message& m, std::optional<Box> focus = std::nullopt) {
    host.ask(m);
    if (focus)
        host.focus(*focus);
    return {};
}

// Steps 2 to 4 and the method checks that sit among them. Returns a refusal or nothing.
std::optional<JobResult> check_names(JobHost& host, const JobFiles& f, const JobPolicy& p,
                                     JobMethod& method) {
    bool streams = is_stream(f, f.source) || is_stream(f, f.destination);
    switch (p.names) {
    case NameChecks::Standard:
        if (is_blank(f.source))
            return refuse(host, notice(text::kSpecifySource), Box::Source);
        if (is_blank(f.destination))
            return refuse(host, notice(text::kSpecifyDestination), Box::Destination);
        if (streams ? stream_is_the_other_file(f) : same_name(f.source, f.destination))
            return refuse(host, notice(text::kSameNames, Icon::None));
        break;
    case NameChecks::Utility:
        if (is_blank(f.source))
            return refuse(host, notice(text::kUtilitySpecifySource), Box::Source);
        if (is_blank(f.destination))
            return refuse(host, notice(text::kUtilitySpecifyDestination), Box::Destination);
        if (p.method_checks == MethodChecksAt::AfterEmptyChecks && !method.check(host))
            return JobResult{};
        if (streams ? stream_is_the_other_file(f) : same_name(f.source, f.destination))
            return refuse(host, notice(text::kUtilitySameNames), Box::Destination);
        break;
    case NameChecks::EitherEmpty:
        if (f.source.empty() || f.destination.empty())
            return refuse(host, notice(text::kSpecifyBoth));
        [[fallthrough]];
    case NameChecks::SameFileOnly:
        if (streams ? stream_is_the_other_file(f) : same_existing_file(f.source, f.destination))
            return refuse(host, notice(text::kSameNames, Icon::None));
        break;
    }
    if (p.names != NameChecks::Utility && p.method_checks == MethodChecksAt::AfterEmptyChecks &&
        !method.check(host))
        return JobResult{};
    return std::nullopt;
}

bool destination_holds_data(const JobFiles& f) {
    if (is_stream(f, f.destination))
        return false;
    auto len = file_length(f.destination);
    return len && *len > 0;
}

Message append_question_for(const JobPolicy& p, const std::string& destination) {
    return p.append_question ? p.append_question(destination) : standard_append_question(destination);
}

// A stop asked for from outside (Ctrl-C) while an open waited: nothing was
// written; the stop is reported as any other.
JobResult stopped_before_start(JobHost& host, const JobPolicy& policy) {
    host.set_busy(false);
    host.ask(policy.stop_question);
    JobResult r;
    r.outcome = Outcome::Stopped;
    return r;
}

} // namespace

bool JobContext::long_record_ends(Step& step) {
    if (destination.record_size() > max_line_bytes()) {
        destination.drop_held();
        step = fail(record_too_long(source.line_number()));
        return true;
    }
    yield();
    // Asked at most once inside one record: after a No the record goes on to its
    // end, where the usual poll asks again.
    const std::uint64_t record_start = destination.position() - destination.record_size();
    if (declined_inside_ == record_start)
        return false;
    if (stop_confirmed()) {
        destination.drop_held();
        step = Step::Abort;
        return true;
    }
    if (host.stop_state() != StopState::None)
        declined_inside_ = record_start;
    return false;
}

std::string JobPolicy::problem() const {
    if (destination == DestinationPolicy::AppendPromptAfterOpen && open != OpenOrder::DestinationFirst)
        return "the append question after the destination is opened needs the destination opened first";
    if (destination != DestinationPolicy::AppendPrompt && destination != DestinationPolicy::AppendPromptAfterOpen &&
        append_question)
        return "an append question is set for a policy that never asks it";
    if (method_checks == MethodChecksAt::AfterEmptyChecks && names != NameChecks::Standard &&
        names != NameChecks::Utility)
        return "method checks after the empty-name checks need name checks that have them";
    return {};
}

JobResult run_job(JobHost& host, const JobFiles& files, const JobPolicy& policy, JobMethod& method) {
    // A policy is data written by a method's author: one that cannot be carried
    // out as written is refused before anything is read, asked or written.
    if (const std::string why = policy.problem(); !why.empty()) {
        host.ask(notice("The program cannot run this job: its settings are inconsistent (" + why + ")."));
        return {};
    }

    // 1. Reset.
    host.reset_stop();
    if (policy.clear_counter_at_start)
        host.clear_count();

    // The source's text is decided first, from its start: checks of typed text
    // depend on it. Standard input is read into the reader that the run then uses.
    // So is a named pipe or a device: it cannot be read twice, so it is opened
    // once, here. Its opening may wait for a writer; a stop asked for from
    // outside meanwhile ends the run before anything is written.
    std::optional<LineReader> stream_reader;
    TextFormat text;
    if (is_stream(files, files.source)) {
        stream_reader.emplace(standard_input());
        text = stream_reader->detect(files.text);
    } else if (is_special_file(files.source)) {
        std::string err;
        if (auto special = open_for_reading(files.source, err)) {
            stream_reader.emplace(std::move(*special));
            text = stream_reader->detect(files.text);
        } else if (interrupt_requests() > 0) {
            return stopped_before_start(host, policy);
        }
        // Otherwise the open step reports it, as for any file.
    } else {
        text = peek_text(files.source, files.text);
    }
    method.use_text(text);

    // 2-4. Name checks.
    if (auto refused = check_names(host, files, policy, method))
        return *refused;
    if (policy.method_checks == MethodChecksAt::BeforeDestinationPolicy && !method.check(host))
        return {};

    // 5. Destination policy.
    bool had_data = destination_holds_data(files);
    if (policy.destination == DestinationPolicy::AppendPrompt && had_data) {
        Message q = append_question_for(policy, files.destination);
        if (host.ask(q) != accepting_button(q.buttons))
            return {};
    }
    if (policy.destination == DestinationPolicy::RefuseNonEmpty && had_data)
        return refuse(host, notice(text::kDestinationNotEmpty));

    // 6. Method checks.
    if (policy.method_checks == MethodChecksAt::AfterDestinationPolicy && !method.check(host))
        return {};

    // 7. Open step.
    std::string last_failure;
    bool busy = false;
    auto set_busy = [&](bool on) {
        if (busy != on) {
            busy = on;
            host.set_busy(on);
        }
    };
    if (policy.busy == BusyAt::BeforeOpen)
        set_busy(true);

    std::optional<FileHandle> src;
    std::optional<FileHandle> dst;
    auto open_source = [&]() -> bool {
        std::string err;
        if (stream_reader)
            return true;
        src = open_for_reading(files.source, err);
        if (src)
            return true;
        set_busy(false);
        if (interrupt_requests() > 0)
            return false;
        if (policy.source_open_failed) {
            host.ask(*policy.source_open_failed);
        } else {
            host.ask(Message{"Cannot open the source file \"" + files.source + "\": " + err + ".",
                             Buttons::Ok, policy.report_icon, {}, MessageKind::Notice});
        }
        return false;
    };
    auto open_destination = [&]() -> bool {
        std::string err;
        if (is_stream(files, files.destination))
            dst = standard_output();
        else
            dst = open_for_appending(files.destination, err);
        if (dst)
            return true;
        if (interrupt_requests() > 0)
            return false;
        if (policy.destination_open_failed) {
            set_busy(false);
            host.ask(*policy.destination_open_failed);
            return false;
        }
        // Reported by the final report once the run has started.
        last_failure = "Cannot open the destination file \"" + files.destination + "\": " + err + ".";
        return true;
    };

    // An open that waited and was given up for a stop is a stop, not a failure.
    auto not_opened = [&]() -> JobResult {
        if (interrupt_requests() > 0)
            return stopped_before_start(host, policy);
        return {};
    };
    if (policy.open == OpenOrder::SourceFirst) {
        if (!open_source())
            return not_opened();
        if (!open_destination())
            return not_opened(); // the source closes with its handle
    } else {
        if (!open_destination())
            return not_opened();
        if (policy.destination == DestinationPolicy::AppendPromptAfterOpen && had_data) {
            Message q = append_question_for(policy, files.destination);
            if (host.ask(q) != accepting_button(q.buttons)) {
                set_busy(false);
                return {};
            }
        }
        if (!open_source())
            return not_opened();
    }

    std::uint64_t total = 0;
    if (!is_stream(files, files.source))
        total = file_length(files.source).value_or(0);

    LineReader reader = stream_reader ? std::move(*stream_reader) : LineReader(std::move(*src));
    if (!stream_reader)
        reader.use_format(text);
    RecordWriter writer = dst ? RecordWriter(std::move(*dst)) : RecordWriter(FileHandle{});
    JobContext ctx(host, policy, reader, writer);
    ctx.last_failure = last_failure;
    ctx.text = text;
    host.text_decided(text);
    // A source that began with a byte-order mark gives its destination one, at
    // its start only: text appended to a file goes on without a mark.
    if (text.bom && !had_data)
        writer.write(kUtf8Bom);

    // 8. Record loop.
    JobResult result;
    result.outcome = Outcome::Completed;
    std::uint64_t count = 0;
    std::size_t writer_failures = 0;
    if (policy.busy == BusyAt::BeforeLoop)
        set_busy(true);
    // A destination that could not be opened ends the run before anything is
    // converted: a refusal, reported by the final report. No policy goes on
    // into a file that is not there.
    bool ended = !ctx.last_failure.empty();
    if (ended)
        result.outcome = Outcome::Refused;
    // The policy read once: the host's virtual calls below would make the
    // compiler read it again on every record.
    const bool busy_each = policy.busy == BusyAt::EachRecord;
    // Only a record written and counted goes up on the counter, whatever the policy.
    const bool counting = policy.counting != Counting::None;
    const bool failure_ends = policy.first_failure_ends;
    const bool poll_each = policy.poll == StopPoll::EachRecord;
    const bool frame_progress = policy.frame_progress;
    const JobHost::RecordCalls calls = ctx.calls;
    const bool count_each = counting && calls.count;
    const bool progress_each = frame_progress && calls.progress;
    // A host that takes no call per record and whose stop comes only from
    // outside lets the method convert a run of records in one go: what it
    // sees is the same, record for record.
    bool runs = !calls.count && !calls.yield && !calls.stop;
    if (runs && method.light_runs())
        writer.write_here();
    while (!ended && !reader.at_end()) {
        if (busy_each)
            set_busy(true);
        RecordRun run;
        if (runs) {
            run = method.convert_run(ctx, RunStart{count, writer_failures});
            runs = run.offered;
        }
        count += run.counted;
        if (run.converted && !run.open) {
            if (progress_each)
                host.progress(reader.position(), total);
            if (poll_each && !reader.interrupted() && ctx.stop_confirmed()) {
                result.outcome = Outcome::Stopped;
                break;
            }
            continue;
        }
        // The record reaches the file whole or not at all: one that the source
        // cut short (a stop while a read waited, a line past the limit) is dropped.
        bool had_failure;
        Step step;
        if (run.open) {
            had_failure = run.had_failure;
            step = run.step;
        } else {
            had_failure = !ctx.last_failure.empty();
            writer.hold_record(count);
            step = method.convert(ctx);
        }
        if (reader.cut_short()) {
            writer.drop_held();
            if (reader.interrupted()) {
                // What the method made of the missing rest is not a failure.
                if (!had_failure)
                    ctx.last_failure.clear();
                break;
            }
        } else {
            writer.release_hold();
        }
        // A failed write ends every run: nothing after it could reach the file
        // in its place.
        if (writer.failures() != writer_failures) {
            writer_failures = writer.failures();
            ctx.last_failure = writer.last_error();
            // A write that waited for a pipe nobody reads, given up at a second Ctrl-C.
            result.outcome = writer.gave_up() ? Outcome::Stopped : Outcome::Failed;
            break;
        }
        if (step == Step::Fail) {
            result.outcome = Outcome::Failed;
            break;
        }
        if (step == Step::Abort) {
            result.outcome = Outcome::Stopped;
            break;
        }
        if (counting && step == Step::Counted) {
            ++count;
            if (count_each)
                host.show_count(count);
        }
        if (failure_ends && !ctx.last_failure.empty()) {
            result.outcome = Outcome::Failed;
            break;
        }
        if (step == Step::End)
            break;
        if (progress_each)
            host.progress(reader.position(), total);
        // A stop asked for while a read waited for input has ended the source:
        // the lines received before it are converted, then the run stops.
        if (poll_each && !reader.interrupted()) {
            if (ctx.yield_and_poll()) {
                result.outcome = Outcome::Stopped;
                break;
            }
        }
    }

    // A stop asked for from outside while a read waited for input: the records
    // received before it are converted and kept, and the run ends as a
    // confirmed stop.
    if (reader.interrupted() && result.outcome == Outcome::Completed) {
        result.outcome = Outcome::Stopped;
        host.ask(policy.stop_question);
    }

    // A run that read its source to the end has read all of it.
    if (frame_progress && result.outcome == Outcome::Completed && reader.at_end())
        host.progress(reader.position(), total);

    // 9. Closing step: a read failure, a late write failure or a failed close
    // is the run's last failure.
    if (!reader.error().empty())
        ctx.last_failure = reader.error();
    reader.close();
    writer.close();
    if (writer.failures() != writer_failures) {
        ctx.last_failure = writer.last_error();
        if (writer.gave_up())
            result.outcome = Outcome::Stopped;
    }
    // A host that took no count per record learns it now, before any correction below.
    if (counting && !calls.count && count > 0)
        host.show_count(count);

    // The records known to be in the file: all of them, or after a failed write
    // those before the buffer it was writing.
    const std::uint64_t in_file = writer.failures() == 0 ? count : std::min(count, writer.records_written());
    set_busy(false);

    // The count is of records known to be in the file: when a write fails, the
    // records of the buffer it was writing are not counted, even those whose
    // bytes reached the file before the failure.
    if (in_file != count && counting) {
        count = in_file;
        host.show_count(count);
    }

    // 10. Final error report.
    result.count = count;
    result.text = text;
    if (!ctx.last_failure.empty()) {
        result.failure = ctx.last_failure;
        host.ask(Message{ctx.last_failure, Buttons::Ok, policy.report_icon, {}, MessageKind::Notice});
    }
    return result;
}

} // namespace tabrino
