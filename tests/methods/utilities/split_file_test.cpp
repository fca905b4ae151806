/*
 * Checks the job that cuts a file into records of a given number of bytes and ends each with a
 * line end. The length goes in as text, as typed, and run_job applies the split policy's checks
 * before the SplitFileJob copies anything. A ScriptedHost supplies the answers and stop requests
 * and records messages, focus and busy changes. Further tests compare random data byte for byte,
 * and the two ways of running the job with each other.
 */
#include <gtest/gtest.h>

#include <random>

#include "methods/utilities/split_file.h"
#include "support/runs_of_lines.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

struct Split : ::testing::Test {
    TempDir dir;
    ScriptedHost host;

    // Runs one split from bytes on disk and hands back the destination's content through out, next
    // to the job's result.
    JobResult run(std::string_view bytes, const std::string& length, std::string& out) {
        std::string src = dir.write("src.bin", bytes);
        std::string dst = dir.path("dst.txt");
        // A destination that is not empty is refused, so the output of an earlier case has to go
        // first. Removing a file that does not exist is no error.
        std::filesystem::remove(dst);
        SplitFileJob job(length);
        JobResult r = run_job(host, {src, dst}, split_file_policy(), job);
        out = read_file(dst);
        return r;
    }
};

TEST_F(Split, CutsBytesIntoRecords) {
    struct Case {
        std::string bytes, length, expected;
        std::uint64_t count;
    };
    // Ten bytes at length 4 give records of 4, 4 and 2, while eight bytes give exactly two and no
    // empty third. The strings with a zero byte carry an explicit size, since construction from a
    // plain literal would stop at that byte.
    const std::vector<Case> cases = {
        {"ABCDEFGHIJ", "4", "ABCD\r\nEFGH\r\nIJ\r\n", 3},
        // Line ends are data like any other byte.
        {"AB\r\nCD\r\n", "4", "AB\r\n\r\nCD\r\n\r\n", 2},
        {"ABCDEFGH", "4", "ABCD\r\nEFGH\r\n", 2},
        {"ABC", "10", "ABC\r\n", 1},
        {"a\r\n", "1", "a\r\n\r\r\n\n\r\n", 3},
        {std::string("\0\xff\x1a", 3), "2", std::string("\0\xff\r\n\x1a\r\n", 7), 2},
        // The leading number of the text, its whole part.
        {"ABCDE", " 2.9x", "AB\r\nCD\r\nE\r\n", 3},
        {"ABCDE", "1073741824", "ABCDE\r\n", 1},
    };
    for (const auto& c : cases) {
        host = {};
        std::string out;
        JobResult r = run(c.bytes, c.length, out);
        EXPECT_EQ(r.outcome, Outcome::Completed) << c.length;
        EXPECT_EQ(out, c.expected) << c.length;
        EXPECT_EQ(r.count, c.count) << c.length;
        EXPECT_TRUE(host.asked.empty());
        // The busy state is switched on once and off once, also for a run of a single record.
        EXPECT_EQ(host.busy_changes, (std::vector<bool>{true, false}));
    }
}

TEST_F(Split, EmptySourceWritesNothingAndLeavesTheCounter) {
    std::string out;
    // Starts at 7 so that a counter left alone can be told from one set to zero.
    host.count = 7;
    JobResult r = run("", "4", out);
    EXPECT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(out, "");
    EXPECT_EQ(host.count, 7u);
}

const std::string kPastLimit =
    "The record length is larger than 1073741824 (1 GiB), the most one line or record may hold.";

TEST_F(Split, RefusesBeforeOpeningAnything) {
    struct Case {
        std::string length;
        std::string message;
    };
    // The limit itself is accepted in the test of records above; one more is refused. The 1 with
    // 400 zeros exceeds even the range of a double, yet must be reported as too large and not as a
    // malformed number.
    const std::vector<Case> cases = {
        {"", "Please specify the record length."},
        {"   ", "Please specify the record length."},
        {"0", "The record length must be a whole number of at least 1."},
        {"000", "The record length must be a whole number of at least 1."},
        {"abc", "The record length must be a whole number of at least 1."},
        {"-3", "The record length must be a whole number of at least 1."},
        {"0.5", "The record length must be a whole number of at least 1."},
        // A record is held whole: one past the line limit could not be.
        {"1073741825", kPastLimit},
        {"99999999999999999999999", kPastLimit},
        {"1" + std::string(400, '0'), kPastLimit},
    };
    for (const auto& c : cases) {
        host = {};
        std::string out;
        JobResult r = run("ABC", c.length, out);
        EXPECT_EQ(r.outcome, Outcome::Refused) << c.length;
        EXPECT_EQ(host.texts(), std::vector<std::string>{c.message}) << c.length;
        EXPECT_EQ(host.focused, Box::Third);
        // The refusal has to come before the destination is created, or a mistyped length would
        // leave an empty file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.path("dst.txt")));
    }
}

TEST_F(Split, ChecksComeInTheirOrder) {
    std::string src = dir.write("src.bin", "x");
    std::string full = dir.write("full.txt", "x");
    struct Case {
        std::string source, destination, length, message;
        std::optional<Box> focus;
    };
    // The first three cases break more than one rule at once, so the message shows which check
    // runs first. The fourth pads the name with blanks, which the comparison must ignore. The last
    // moves the focus to no box.
    const std::vector<Case> cases = {
        {" ", "d", "", "Please specify Source File.", Box::Source},
        {src, "", "", "Please specify Destination File.", Box::Destination},
        // The record length comes before the same-name check.
        {src, src, "", "Please specify the record length.", Box::Third},
        {src, " " + src + " ", "3", "Please use different name for destination file.", Box::Destination},
        {src, full, "3", "Destination File is NOT empty.  Please delete destination file first.", std::nullopt},
    };
    for (const auto& c : cases) {
        host = {};
        SplitFileJob job(c.length);
        EXPECT_EQ(run_job(host, {c.source, c.destination}, split_file_policy(), job).outcome, Outcome::Refused);
        EXPECT_EQ(host.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(host.focused, c.focus) << c.message;
    }
    EXPECT_EQ(read_file(full), "x");
}

TEST_F(Split, RandomBinaryFileIsByteExact) {
    std::mt19937 rng(5);
    std::string bytes(300001, '\0');
    for (char& b : bytes)
        b = static_cast<char>(rng());
    for (std::size_t n : {1u, 7u, 4096u, 100000u, 300001u}) {
        std::string out;
        JobResult r = run(bytes, std::to_string(n), out);
        // The count is the size divided by the length, rounded up. For length 7, 300001 bytes make
        // 42857 full records and one of two bytes, 42858 in all, each adding two bytes of line
        // end.
        ASSERT_EQ(r.count, (bytes.size() + n - 1) / n);
        ASSERT_EQ(out.size(), bytes.size() + 2 * r.count);
        std::string rebuilt;
        // Steps over each record and its line end. The last may be shorter: at length 100000 the
        // output has 300009 bytes, the fourth record starts at 300006, and 300009 - 300006 - 2
        // leaves one byte.
        for (std::size_t at = 0; at < out.size(); at += n + 2) {
            std::size_t len = std::min(n, out.size() - at - 2);
            rebuilt.append(out, at, len);
            ASSERT_EQ(out.substr(at + len, 2), "\r\n");
        }
        EXPECT_EQ(rebuilt, bytes) << n;
    }
}

// The command line cuts the whole records lying in the source's buffer in
// passes; for records of one byte, of a few, of more than a pass and of
// more than a piece, with a short last record and line ends that stay bytes
// like any other, the run is the window's, record for record.
TEST(SplitRuns, RunsOfRecordsGiveTheWindowsRun) {
    std::mt19937 rng(73);
    const std::string text = testing::random_lines(rng, 700'000, "ab\xff\r\n\r") + "tail";
    for (const char* length : {"1", "7", "80", "100000", "70000"}) {
        const auto r = testing::run_both_ways(
            [&](JobHost& host, const JobFiles& files) {
                // Built inside the callback so that each run starts with a job of its own and
                // carries nothing over from the other.
                SplitFileJob job(length);
                return run_job(host, files, split_file_policy(), job);
            },
            text, {EncodingChoice::Western, LineEndsChoice::Automatic});
        EXPECT_EQ(r.result[0].outcome, Outcome::Completed) << length;
        EXPECT_TRUE(testing::same_both_ways(r)) << length;
    }
}

TEST_F(Split, OpenFailuresAreTheFinalReportWithoutIcon) {
    SplitFileJob job("2");
    JobResult r = run_job(host, {dir.path("missing.bin"), dir.path("d.txt")}, split_file_policy(), job);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].icon, Icon::None);
    EXPECT_NE(host.asked[0].text.find("missing.bin"), std::string::npos);

    // The same job object serves a second run after the refused one; only the host is renewed, so
    // that one message is again the expected total.
    host = {};
    std::string src = dir.write("s.bin", "abcd");
    r = run_job(host, {src, dir.path("no/d.txt")}, split_file_policy(), job);
    EXPECT_EQ(r.count, 0u);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].icon, Icon::None);
    EXPECT_NE(host.asked[0].text.find("no/d.txt"), std::string::npos);
}

TEST_F(Split, StopAfterARecordKeepsWhatWasWritten) {
    // The request is raised again at every yield, so answering No only puts the question off. No
    // after AB lets CD be written, and Yes then ends the run with both records whole.
    host.on_yield = [](ScriptedHost& h) { h.stop = StopState::Requested; };
    host.answers = {Button::No, Button::Yes};
    std::string out;
    JobResult r = run("ABCDEFGH", "2", out);
    EXPECT_EQ(r.outcome, Outcome::Stopped);
    EXPECT_EQ(out, "AB\r\nCD\r\n");
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"Are you sure you want to abort?",
                                                      "Are you sure you want to abort?"}));
}

// Inside a long record the stop is asked at most once: Yes there leaves nothing
// of the record; after No the record is finished and the usual poll asks again.
TEST_F(Split, StopInsideALongRecordLeavesNoPartOfIt) {
    const std::string bytes(500000, 'x');
    const std::string length = "300000"; // copied in pieces, with a poll between them
    struct Case {
        std::deque<Button> answers;
        std::string out;
        std::size_t asked;
    };
    // Cancel counts as No. In the last case it is given inside the first record, No at the poll
    // after it, and Yes inside the second record of 200000 bytes, none of which may remain in the
    // output.
    const std::vector<Case> cases = {
        {{Button::Yes}, "", 1},
        {{Button::No, Button::Yes}, bytes.substr(0, 300000) + "\r\n", 2},
        {{Button::Cancel, Button::No, Button::Yes}, bytes.substr(0, 300000) + "\r\n", 3},
    };
    for (const auto& c : cases) {
        host = {};
        host.on_yield = [](ScriptedHost& h) { h.stop = StopState::Requested; };
        host.answers = c.answers;
        std::string out;
        JobResult r = run(bytes, length, out);
        EXPECT_EQ(r.outcome, Outcome::Stopped);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(host.asked.size(), c.asked);
    }
}

} // namespace
} // namespace tabrino
