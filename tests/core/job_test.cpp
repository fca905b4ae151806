/*
 * Runs whole jobs through run_job() on real temporary files and checks three things together: the
 * JobResult, the bytes left in the destination, and what the scripted host was asked, told or
 * counted. The Frame fixture's run() uses a method that only copies lines; tests that need joined
 * fields, other steps or a stop raised from inside a record bring a method of their own. A test
 * scripts the host before the run (answers, stop, calls, on_yield) and reads its records
 * afterwards. Where the questions of several runs are checked one run at a time, the host is
 * assigned afresh in between, as its records would otherwise add up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/interrupt.h"
#include "core/job.h"
#include "methods/delimited/tab_to_comma.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

// Copies each line as one record; enough to watch the frame work.
class CopyLines final : public JobMethod {
public:
    // Counts on a line being left in the source, since the result of next_line() is not looked at.
    Step convert(JobContext& ctx) override {
        std::string_view line;
        ctx.source.next_line(line);
        ctx.destination.write_record(line);
        return Step::Counted;
    }
};

// Writes the fields of each comma-delimited record, joined by '|'.
class JoinFields final : public JobMethod {
public:
    // The splitter gets the source as well as the line because a quoted field can go on past the
    // line end: one call may then use up several lines and still make one counted record.
    Step convert(JobContext& ctx) override {
        std::string_view line;
        ctx.source.next_line(line);
        // The split is finished before the first put(), so a record that fails here leaves no
        // half-written line in the destination.
        if (ctx.splitter.split(line, ctx.source, ctx.fields) != SplitResult::Ok)
            return ctx.fail(std::string(text::kOpenQuotedField));
        for (std::size_t i = 0; i < ctx.fields.size(); ++i) {
            // The bar goes before each field but the first, so a record with a single field, or
            // none, has no bar.
            if (i > 0)
                ctx.destination.put('|');
            ctx.destination.write(ctx.fields[i].text);
        }
        // put() and write() send out pieces only; the line end comes from here, where
        // write_record() adds it by itself.
        ctx.destination.end_record();
        return Step::Counted;
    }
};

// googletest builds a new fixture for each test, so the folder and the host's records do not carry
// over between tests, though they do between runs inside one test.
struct Frame : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    CopyLines copy;

    JobResult run(const std::string& src, const std::string& dst, const JobPolicy& policy = {}) {
        return run_job(host, {src, dst}, policy, copy);
    }
};

// Each row must end as Refused with exactly one message. Focus is expected only for a blank box;
// it stays empty when the two names lead to the same file or a file cannot be used.
TEST_F(Frame, ChecksRefuseWithTheirMessageAndFocus) {
    std::string src = dir.write("src.txt", "a\r\n");
    // The link has a name of its own but leads to src, so comparing the two names as text would
    // not find the clash.
    std::filesystem::create_symlink(src, dir.path("link.txt"));
    struct Case {
        std::string source, destination, message;
        std::optional<Box> focus;
    };
    // Three rows name src itself as the destination: in capitals with blanks around it, by way of
    // x/.., and through the link. Where the file system tells case apart, SRC.TXT does not exist,
    // so that row must be caught from the name alone.
    const std::vector<Case> cases = {
        {"", "d", "Please specify the source file.", Box::Source},
        {"   ", "d", "Please specify the source file.", Box::Source},
        {src, " ", "Please specify the destination file.", Box::Destination},
        {src, " " + dir.path("SRC.TXT") + " ", "Destination and Source files must have different names.", {}},
        {src, dir.path("x/../src.txt"), "Destination and Source files must have different names.", {}},
        {src, dir.path("link.txt"), "Destination and Source files must have different names.", {}},
        {dir.path("missing.txt"), dir.path("d.txt"), "Invalid Source File.", {}},
        {dir.root().string(), dir.path("d.txt"), "Invalid Source File.", {}},
        {src, dir.path("no/such/folder/d.txt"), "Invalid Destination File.", {}},
    };
    // The path x/../src.txt leads to src.txt only if the folder x is really there, so it has to be
    // made before the runs.
    std::filesystem::create_directory(dir.path("x"));
    for (const auto& c : cases) {
        // Drops the messages and the focus of the row before, so that texts() holds this row's
        // message alone.
        host = {};
        JobResult r = run(c.source, c.destination);
        EXPECT_EQ(r.outcome, Outcome::Refused) << c.message;
        EXPECT_EQ(host.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(host.focused, c.focus) << c.message;
    }
    // The host still holds the last row's run here, so this checks the icon of the invalid
    // destination message.
    EXPECT_EQ(host.asked.front().icon, Icon::Exclamation);
    EXPECT_EQ(read_file(src), "a\r\n");
    // Both rows with an unusable source name d.txt as their destination: a refused source must not
    // leave a new file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path("d.txt")));
}

// Three runs: Cancel refuses and leaves the file as it was, OK appends to it, and an existing file
// of zero bytes is filled without a question.
TEST_F(Frame, AsksBeforeAppendingToANonEmptyDestination) {
    std::string src = dir.write("src.txt", "new");
    std::string dst = dir.write("dst.txt", "old");
    host.answers = {Button::Cancel};
    EXPECT_EQ(run(src, dst).outcome, Outcome::Refused);
    ASSERT_EQ(host.asked.size(), 1u);
    // Compared letter for letter, the double space included, so the message and this line have to
    // change together.
    EXPECT_EQ(host.asked[0].text, "Destionation file is not empty.  OK to append to the file?");
    EXPECT_EQ(host.asked[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(host.asked[0].icon, Icon::Question);
    EXPECT_EQ(read_file(dst), "old");

    host = {};
    host.answers = {Button::Ok};
    EXPECT_EQ(run(src, dst).outcome, Outcome::Completed);
    // The old last line had no line end: the new record continues it.
    EXPECT_EQ(read_file(dst), "oldnew\r\n");

    host = {};
    std::string empty = dir.write("empty.txt", "");
    EXPECT_EQ(run(src, empty).outcome, Outcome::Completed);
    EXPECT_TRUE(host.asked.empty());
    // The source line had no line end, yet the record has one: line ends come from the writer and
    // are not copied from the source.
    EXPECT_EQ(read_file(empty), "new\r\n");
}

TEST_F(Frame, EmptySourceCreatesTheDestinationAndLeavesTheCounter) {
    std::string src = dir.write("src.txt", "");
    // Stands for the count of an earlier run; with no record to convert it must stay at 7 and not
    // go back to 0.
    host.count = 7;
    JobResult r = run(src, dir.path("new.txt"));
    EXPECT_EQ(r.outcome, Outcome::Completed);
    EXPECT_TRUE(std::filesystem::exists(dir.path("new.txt")));
    EXPECT_EQ(read_file(dir.path("new.txt")), "");
    EXPECT_EQ(host.count, 7u);
    // Busy was not even switched on and off again: an empty source ends the job before that point.
    EXPECT_TRUE(host.busy_changes.empty());
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(Frame, StopQuestionComesBackUntilYes) {
    std::string src = dir.write("src.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n");
    std::string dst = dir.path("dst.txt");
    // Stop pressed before Execute is forgotten when the run starts.
    host.stop = StopState::Requested;
    // The request is raised once the count is 2. The answer No lets the third record through, then
    // the question is put again and Yes ends the run: three records in the file, a count of 3 and
    // two questions.
    host.on_yield = [](ScriptedHost& h) {
        if (h.count == 2u)
            h.stop = StopState::Requested;
    };
    host.answers = {Button::No, Button::Yes};
    JobResult r = run(src, dst);
    EXPECT_EQ(r.outcome, Outcome::Stopped);
    EXPECT_EQ(read_file(dst), "1\r\n2\r\n3\r\n");
    EXPECT_EQ(host.count, 3u);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].text, "Are you sure you want to abort?");
    EXPECT_EQ(host.asked[0].title, "Stop");
    EXPECT_EQ(host.asked[0].buttons, Buttons::YesNoCancel);
    // Busy goes on once and off once, although two questions came in between.
    EXPECT_EQ(host.busy_changes, (std::vector<bool>{true, false}));
}

// A host that shows nothing while a run goes (the command line) is still
// polled after every record, and learns the count once, at the end.
TEST_F(Frame, AHostThatTakesNoCallsPerRecordIsPolledAndCountedAtTheEnd) {
    std::string src = dir.write("src.txt", "1\r\n2\r\n3\r\n4\r\n");
    host.calls = {false, false, false};
    EXPECT_EQ(run(src, dir.path("all.txt")).outcome, Outcome::Completed);
    EXPECT_EQ(host.count, 4u);
    EXPECT_EQ(host.count_updates, 1);
    EXPECT_EQ(host.yields, 0);
    EXPECT_EQ(host.progress_calls.size(), 1u); // the run's end only

    // This host is not yielded to, so on_yield cannot raise the stop as in the test above; the
    // method raises it while converting its second record.
    class StopAtTwo final : public JobMethod {
    public:
        explicit StopAtTwo(ScriptedHost& h) : host_(h) {}
        Step convert(JobContext& ctx) override {
            std::string_view line;
            ctx.source.next_line(line);
            ctx.destination.write_record(line);
            if (line == "2")
                host_.stop = StopState::Requested;
            return Step::Counted;
        }
    private:
        ScriptedHost& host_;
    } stop_at_two(host);
    host.answers = {Button::Yes};
    const std::string dst = dir.path("two.txt");
    // The same host is used again with its calls still off. Its count goes from 4 to 2, so a run
    // sets the counter and does not add to it.
    EXPECT_EQ(run_job(host, {src, dst}, {}, stop_at_two).outcome, Outcome::Stopped);
    EXPECT_EQ(read_file(dst), "1\r\n2\r\n");
    EXPECT_EQ(host.count, 2u);
}

// Copies a line as a record; some lines name what their record does.
Step copy_with_step(std::string_view line, JobContext& ctx) {
    // The record is written before its step is chosen, so the text of uncounted, fail and end goes
    // to the writer as well and the outputs can be compared byte for byte.
    ctx.destination.write_record(line);
    if (line == "uncounted")
        return Step::Uncounted;
    // Unlike fail, this goes on to the last return: the record is counted and has a failure noted
    // beside it.
    if (line == "note")
        ctx.note_failure("noted");
    if (line == "fail")
        return ctx.fail("failed");
    if (line == "end")
        return Step::End;
    // The record that raises the interrupt is itself written and counted; only what follows it is
    // in question.
    if (line == "ctrl-c")
        request_interrupt();
    return Step::Counted;
}

// The same as a line method, whose runs take the lines whole in the buffer,
// and as a method of its own records, whose runs read on.
class StepLines final : public LineMethod {
public:
    // The line has already been taken from the source here, so this must not call next_line(),
    // while StepRecords::convert() has to.
    Step convert_line(std::string_view line, JobContext& ctx) override { return copy_with_step(line, ctx); }
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override { return convert_run_of(*this, ctx, start); }
};
class StepRecords final : public JobMethod {
public:
    Step convert(JobContext& ctx) override {
        std::string_view line;
        ctx.source.next_line(line);
        return copy_with_step(line, ctx);
    }
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override { return convert_run_of(*this, ctx, start); }
};

// Stops as the command line does: on Ctrl-C.
class InterruptHost final : public ScriptedHost {
public:
    // A pending interrupt hides the scripted stop. Requests are kept outside the host, so a new
    // InterruptHost still sees one left over from an earlier run until reset_interrupts() is
    // called.
    StopState stop_state() const override {
        return interrupt_requests() > 0 ? StopState::Requested : stop;
    }
};

// A host that takes no call per record lets a method convert runs of records
// without returning to the frame. Across buffer edges, by either line-end
// rule, with records that are not counted, fail, end the run or note a
// failure, the run is the same as one record at a time.
TEST_F(Frame, RunsOfRecordsGiveTheSameRunAsOneRecordAtATime) {
    // With a fixed seed the text is the same on each run of the test, so a failure can be
    // repeated.
    std::mt19937 rng(11);
    std::string base;
    while (base.size() < 900'000) {
        // About one line in a hundred has 300,000 bytes, the others 0 to 89, so both empty lines
        // and very long ones turn up.
        const std::size_t len = rng() % 100 == 0 ? 300'000 : rng() % 90;
        base.append(len, static_cast<char>('a' + rng() % 26));
        base += "\r\n";
    }
    auto with = [&](std::string_view special, std::size_t at) {
        std::string text = base;
        // The special line goes in just after the first line end found from the given offset, and
        // so stands as a line of its own. The search cannot fail: base has at least 900,000 bytes
        // and ends in CR LF, and the largest offset used is 700,000.
        const std::size_t cut = text.find("\r\n", at) + 2;
        return text.insert(cut, std::string(special) + "\r\n") + "last line without an end";
    };
    auto lf = [](std::string text) {
        // The filling is letters only, so each CR belongs to a line end and taking it out leaves a
        // plain LF.
        std::erase(text, '\r');
        return text;
    };
    const std::vector<std::pair<const char*, std::string>> sources = {
        {"plain", with("uncounted", 1000)},
        {"failure noted", with("note", 500'000)},
        {"failure", with("fail", 700'000)},
        {"end", with("end", 300'000)},
        {"plain, LF", lf(with("uncounted", 1000))},
        {"failure, LF", lf(with("fail", 700'000))},
    };
    JobPolicy first_failure_ends;
    first_failure_ends.first_failure_ends = true;
    StepLines lines;
    StepRecords records;
    for (const auto& [name, text] : sources) {
        const std::string src = dir.write("src.txt", text);
        // Each source goes through both policies and both methods, and each of these pairs is run
        // twice, which gives 24 comparisons.
        for (const JobPolicy& policy : {JobPolicy{}, first_failure_ends}) {
            for (JobMethod* method : std::initializer_list<JobMethod*>{&lines, &records}) {
                std::string out[2];
                JobResult r[2];
                for (int runs = 0; runs < 2; ++runs) {
                    InterruptHost h;
                    // The first round keeps the host's usual calls and gives the result to compare
                    // with; the second turns them all off, which allows runs of records.
                    if (runs)
                        h.calls = {false, false, false, false};
                    const std::string dst = dir.path("dst" + std::to_string(runs) + ".txt");
                    // The two file names are used again in each round; a file left over would not
                    // be empty and would bring up the append question.
                    std::filesystem::remove(dst);
                    r[runs] = run_job(h, {src, dst}, policy, *method);
                    out[runs] = read_file(dst);
                    EXPECT_EQ(h.count, r[runs].count) << name;
                }
                EXPECT_EQ(r[1].outcome, r[0].outcome) << name;
                EXPECT_EQ(r[1].count, r[0].count) << name;
                EXPECT_EQ(r[1].failure, r[0].failure) << name;
                // Compared inside EXPECT_TRUE so that a difference prints the two sizes and not
                // close to a megabyte of text.
                EXPECT_TRUE(out[1] == out[0]) << name << ": " << out[1].size() << " bytes, not " << out[0].size();
            }
        }
    }
}

// Ctrl-C ends a run of records after the record in hand.
TEST_F(Frame, CtrlCEndsARunOfRecordsAfterTheRecordInHand) {
    const std::string src = dir.write("src.txt", "1\r\nctrl-c\r\n3\r\n4\r\n");
    StepLines lines;
    StepRecords records;
    for (JobMethod* method : std::initializer_list<JobMethod*>{&lines, &records}) {
        InterruptHost h;
        // The interrupt comes while the second record is converted. That record is finished and
        // counted, then Yes is answered, so the file holds two records and neither 3 nor 4.
        h.calls = {false, false, false, false};
        h.answers = {Button::Yes};
        const std::string dst = dir.path("dst.txt");
        std::filesystem::remove(dst);
        const JobResult r = run_job(h, {src, dst}, {}, *method);
        // The request outlives h, so it is cleared before the second method runs and before later
        // tests.
        reset_interrupts();
        EXPECT_EQ(r.outcome, Outcome::Stopped);
        EXPECT_EQ(read_file(dst), "1\r\nctrl-c\r\n");
        EXPECT_EQ(r.count, 2u);
    }
}

TEST_F(Frame, ForcedStopEndsAfterTheRecordInHandWithoutAsking) {
    std::string src = dir.write("src.txt", "1\r\n2\r\n3\r\n");
    std::string dst = dir.path("dst.txt");
    // Set at the first yield, when one record is done. No answer is scripted, and the empty list
    // of questions is what sets Forced apart from Requested.
    host.on_yield = [](ScriptedHost& h) { h.stop = StopState::Forced; };
    EXPECT_EQ(run(src, dst).outcome, Outcome::Stopped);
    EXPECT_EQ(read_file(dst), "1\r\n");
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(Frame, WriteFailureIsTheFinalReport) {
    std::string src = dir.write("src.txt", "a\r\nb\r\n");
    // On Linux this device can be opened, but writes to it fail with "no space left", so the
    // failure comes from writing and not from opening.
    JobResult r = run(src, "/dev/full");
    // The outcome alone does not tell of the lost data: it is Completed, and the failure shows in
    // r.failure and in the single message.
    EXPECT_EQ(r.outcome, Outcome::Completed);
    // Neither record reached the file, so neither is counted.
    EXPECT_EQ(r.count, 0u);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text, "Error writing the destination file: No space left on device.");
    EXPECT_EQ(host.asked[0].icon, Icon::Exclamation);
    EXPECT_EQ(r.failure, host.asked[0].text);
}

TEST_F(Frame, OpenQuotedFieldEndsTheRunAndKeepsEarlierRecords) {
    // Five lines hold two whole records and an open one: a,b on the first line, a quoted field
    // that spans the next two, then a quote that is still open when the source ends.
    std::string src = dir.write("src.txt", "a,b\r\n\"x\r\ny\",z\r\nc,\"open\r\nnever closed");
    std::string dst = dir.path("dst.txt");
    JoinFields join;
    JobResult r = run_job(host, {src, dst}, {}, join);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.count, 2u);
    // The line break inside the quoted field is written as it stands, without its quotes. The c of
    // the open record is missing because splitting failed before anything was written.
    EXPECT_EQ(read_file(dst), "a|b\r\nx\r\ny|z\r\n");
    EXPECT_EQ(host.texts(), std::vector<std::string>{std::string(text::kOpenQuotedField)});
}

TEST_F(Frame, UtilityPolicyRefusesNonEmptyDestination) {
    JobPolicy p;
    p.names = NameChecks::Utility;
    p.destination = DestinationPolicy::RefuseNonEmpty;
    std::string src = dir.write("src.txt", "a");
    std::string dst = dir.write("dst.txt", "x");
    EXPECT_EQ(run(src, dst, p).outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), std::vector<std::string>{
                                "Destination File is NOT empty.  Please delete destination file first."});
    host = {};
    // The blank in front does not hide that both names are the same. The file is not empty either,
    // yet only the name message appears, so the names are checked before the contents. Unlike the
    // default checks, this one moves the focus to the destination.
    EXPECT_EQ(run(src, " " + src, p).outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Please use different name for destination file."});
    EXPECT_EQ(host.focused, Box::Destination);
    EXPECT_EQ(read_file(dst), "x");
}

TEST_F(Frame, DestinationFirstWithSilentOpenFailureReportsIt) {
    JobPolicy p;
    p.names = NameChecks::SameFileOnly;
    p.open = OpenOrder::DestinationFirst;
    // With no message set for a destination that does not open, the failure must still reach the
    // user, and as a single message.
    p.destination_open_failed.reset();
    p.first_failure_ends = true;
    std::string src = dir.write("src.txt", "a\r\n");
    JobResult r = run(src, dir.path("missing/dst.txt"), p);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_NE(host.asked[0].text.find("Cannot open the destination file"), std::string::npos);
}

// Whatever its policy says of failures, a run whose destination did not open
// converts nothing, counts nothing, and its report is that failure.
TEST_F(Frame, NoRunGoesOnAfterItsDestinationFailedToOpen) {
    JobPolicy p;
    p.destination_open_failed.reset();
    // Here a failure does not end a run by policy, so it is the failed opening itself that has to
    // keep the two records from being converted.
    p.first_failure_ends = false;
    std::string src = dir.write("src.txt", "a\r\nb\r\n");
    JobResult r = run(src, dir.path("no/such/folder/out.txt"), p);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(r.count, 0u);
    // The counter was not touched at all, which is different from being set to 0.
    EXPECT_FALSE(host.count.has_value());
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_NE(host.asked[0].text.find("Cannot open the destination file"), std::string::npos) << host.asked[0].text;
}

// Only a record written and counted goes up on the counter.
TEST_F(Frame, StepsThatWriteNoCountedRecordAreNotCounted) {
    class Steps final : public JobMethod {
    public:
        Step convert(JobContext& ctx) override {
            std::string_view line;
            ctx.source.next_line(line);
            if (line == "skip")
                return Step::Uncounted;
            if (line == "end")
                return Step::End;
            ctx.destination.write_record(line);
            return Step::Counted;
        }
    } steps;
    for (Counting c : {Counting::EachRecord, Counting::ByMethod}) {
        JobPolicy p;
        p.counting = c;
        // Each round has its own destination; in a shared one the second round would find the
        // first round's records and ask before appending.
        std::string dst = dir.path(c == Counting::EachRecord ? "each.txt" : "by.txt");
        // a and b are written and counted, skip is neither, and end stops the run before c is
        // read: 2 records under either way of counting.
        JobResult r = run_job(host, {dir.write("steps.txt", "a\r\nskip\r\nb\r\nend\r\nc\r\n"), dst}, p, steps);
        EXPECT_EQ(r.count, 2u);
        EXPECT_EQ(read_file(dst), "a\r\nb\r\n");
    }
}

// Settings that cannot be carried out together are refused before anything happens.
TEST_F(Frame, AnInconsistentPolicyIsRefused) {
    JobPolicy p;
    p.destination = DestinationPolicy::AppendPromptAfterOpen; // needs the destination opened first
    std::string dst = dir.path("never.txt");
    JobResult r = run(dir.write("src.txt", "a\r\n"), dst, p);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    // The file did not exist before, so finding it now would mean that the destination was opened
    // before the policy was checked.
    EXPECT_FALSE(std::filesystem::exists(dst));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_NE(host.asked[0].text.find("its settings are inconsistent"), std::string::npos);
}

} // namespace
} // namespace tabrino
