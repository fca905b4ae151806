/*
 * Checks the job that joins groups of N lines into comma-separated records, by running it against
 * a scripted host and comparing the written file, the counter, the messages and the outcome. Two
 * table-driven tests cover the joining itself, with and without calls for each record. The others
 * share a fixture whose job reads the group size through a callback, so a test can change it in
 * the middle of a run from the host's yield hook. Assigning a fresh host between runs clears the
 * recorded messages, the counter and the scripted answers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "method_run.h"
#include "methods/delimited/combine_records.h"
#include "support/runs_of_lines.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

// Compared whole with what the host was shown, so it has to change together with the job's own
// message.
const std::string kBelowOne =
    "The Number of Records must be at least 1: each group joins that many lines into one record.";

// Both ends are included: lines(1, 3) is "1\r\n2\r\n3\r\n".
std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i)
        s += std::to_string(i) + "\r\n";
    return s;
}

TEST(CombineRecords, JoinsEveryGroupAndCountsOnlyCompleteOnes) {
    struct Case {
        std::string box, source, written;
        std::optional<std::uint64_t> counter;
    };
    // A short last group is written but not counted: seven lines by three give two counted records
    // and then "7". With no complete group the counter stays empty instead of showing 0. A
    // fraction is dropped, so 2.5 joins two lines. Lines are joined as they are: quotes are not
    // interpreted, an empty line becomes an empty field, and zero bytes pass through.
    const std::vector<Case> cases = {
        {"3", lines(1, 7), "1,2,3\r\n4,5,6\r\n7\r\n", 2},
        {"3", lines(1, 6), "1,2,3\r\n4,5,6\r\n", 2},
        {"3", lines(1, 2), "1,2\r\n", std::nullopt},
        {"1", "a\r\n\r\nb", "a\r\n\r\nb\r\n", 3},
        {"3", "a\r\n\r\nc", "a,,c\r\n", 1},
        {"2", "\"x, y\",1\r\nz", "\"x, y\",1,z\r\n", 1},
        {"2.5", lines(1, 5), "1,2\r\n3,4\r\n5\r\n", 2},
        {" 2 lines", lines(1, 4), "1,2\r\n3,4\r\n", 2},
        {"40", lines(1, 80), "", 2},
        {"3", "", "", std::nullopt},
        {"2", std::string("\0\r\n\xff", 4), std::string("\0,\xff\r\n", 5), 1},
    };
    // Taken by value, because the expected text of the "40" case is filled in here: two rows, 1 to
    // 40 and 41 to 80.
    for (auto c : cases) {
        if (c.box == "40") {
            for (int g = 0; g < 2; ++g) {
                std::string row;
                for (int i = 1; i <= 40; ++i)
                    row += (i > 1 ? "," : "") + std::to_string(g * 40 + i);
                c.written += row + "\r\n";
            }
        }
        // A window's host, and one that takes no call per record (the command
        // line, whose groups lying whole in the buffer are joined in passes).
        for (const JobHost::RecordCalls calls : {JobHost::RecordCalls{}, JobHost::RecordCalls{false, false, false, false}}) {
            ScriptedHost host;
            host.calls = calls;
            const double n = group_size_of(c.box);
            CombineRecordsJob job([n] { return n; });
            auto r = testing::run_method(host, combine_records_policy(), job, c.source);
            EXPECT_EQ(r.written, c.written) << c.box;
            EXPECT_EQ(host.count, c.counter) << c.box;
            EXPECT_EQ(r.result.outcome, Outcome::Completed) << c.box;
            EXPECT_TRUE(host.asked.empty()) << c.box;
        }
    }
}

// Across buffers and passes, by either line-end rule, with empty lines, lines
// longer than a pass and groups too large for one, the command line's run is
// the window's, record for record.
TEST(CombineRecords, RunsOfGroupsGiveTheWindowsRun) {
    std::mt19937 rng(29);
    // The text ends in a line without a line end, so the last group must also come out right when
    // the input simply stops.
    const std::string text = testing::random_lines(rng, 900'000, "abcdefgh,\xff\r\n") + "last";
    // The random text mixes CR and LF freely, so the two rules cut it into different lines.
    const TextChoice choices[] = {{}, {EncodingChoice::Automatic, LineEndsChoice::LF}};
    for (const double size : {1.0, 3.0, 2.5, 5000.0}) {
        for (const TextChoice& choice : choices) {
            const auto r = testing::run_both_ways(
                [size](JobHost& host, const JobFiles& files) {
                    CombineRecordsJob job([size] { return size; });
                    return run_job(host, files, combine_records_policy(), job);
                },
                text, choice);
            // Only the first run's outcome is checked here; that the other agrees is left to the
            // comparison below.
            EXPECT_EQ(r.result[0].outcome, Outcome::Completed) << size;
            EXPECT_TRUE(testing::same_both_ways(r)) << size;
        }
    }
}

// Each test gets a new folder, host and job, but inside one test the size and the job live on when
// the host is replaced.
struct CombineRun : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    double size = 2;
    // Captures the fixture and not the number, so the job sees the value that size has at the
    // moment it asks.
    CombineRecordsJob job{[this] { return size; }};

    JobResult run(const std::string& src, const std::string& dst) {
        return run_job(host, {src, dst}, combine_records_policy(), job);
    }
};

TEST_F(CombineRun, GroupSizeBelowOneIsRefusedBeforeAnythingElse) {
    std::string src = dir.write("src.txt", "a\r\n");
    std::string dst = dir.write("dst.txt", "old");
    for (const char* box : {"0", "", "-3", "0.9", "abc", ".5"}) {
        host = {};
        // A value left from an earlier run, there to prove that even a refused run empties the
        // counter.
        host.count = 4;
        size = group_size_of(box);
        EXPECT_EQ(run(src, dst).outcome, Outcome::Refused) << box;
        EXPECT_EQ(host.texts(), std::vector<std::string>{kBelowOne}) << box;
        EXPECT_EQ(host.asked[0].icon, Icon::Exclamation);
        EXPECT_FALSE(host.count.has_value()) << "the counter is emptied first";
    }
    EXPECT_EQ(read_file(dst), "old");
    // Refused even where no source or destination could be opened.
    host = {};
    // The size still holds the last box of the loop, ".5", so its message must win over the blank
    // source and the missing folder.
    EXPECT_EQ(run("", dir.path("no/d.txt")).outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), std::vector<std::string>{kBelowOne});
}

// A count of hundreds of digits used to read as 0; one past any count is refused
// by its own message, also when the box changes during the run.
TEST_F(CombineRun, GroupSizePastAnyCountIsRefused) {
    const std::string too_large = "The Number of Records is too large: at most 1000000000000000000.";
    std::string src = dir.write("src.txt", "a\r\nb\r\nc\r\n");
    std::string dst = dir.path("dst.txt");
    // The first number, 10 to the power 400, is beyond the range of a double. The second is one
    // past the limit, but doubles near 10^18 lie 128 apart, so plain conversion would round it to
    // the limit itself. group_size_of therefore has to return something larger for the refusal to
    // happen.
    for (const std::string& box : {"1" + std::string(400, '0'), std::string("1000000000000000001")}) {
        host = {};
        size = group_size_of(box);
        EXPECT_EQ(run(src, dst).outcome, Outcome::Refused) << box;
        EXPECT_EQ(host.texts(), std::vector<std::string>{too_large});
    }
    EXPECT_FALSE(std::filesystem::exists(dst));
    host = {};
    size = 2;
    // The yield comes after the first group is written, so "a,b" stays in the file and the next
    // group meets the oversized value. With output already made the run counts as Failed, not
    // Refused.
    host.on_yield = [this](ScriptedHost&) { size = group_size_of("1" + std::string(400, '0')); };
    JobResult r = run(src, dst);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.failure, too_large);
    EXPECT_EQ(read_file(dst), "a,b\r\n");
}

TEST_F(CombineRun, ChecksNoNamesButRefusesOneFileUnderTwoNames) {
    std::string src = dir.write("src.txt", "a\r\nb\r\n");
    // The folder must exist for "x/../src.txt" to lead back to the source. The two names differ as
    // text, so the match has to be found through the file itself.
    std::filesystem::create_directory(dir.path("x"));
    host.answers = {Button::Ok};
    EXPECT_EQ(run(src, dir.path("x/../src.txt")).outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Destination and Source files must have different names."});
    EXPECT_EQ(read_file(src), "a\r\nb\r\n");

    // Names that differ only in case are different files here, and blank boxes
    // pass to the open step.
    host = {};
    EXPECT_EQ(run(src, dir.path("SRC.TXT")).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(dir.path("SRC.TXT")), "a,b\r\n");
    host = {};
    EXPECT_EQ(run(" ", dir.path("d.txt")).outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Invalid Source File"});
    EXPECT_EQ(read_file(dir.path("d.txt")), "") << "opened first, left behind empty";
}

TEST_F(CombineRun, AsksBeforeOpeningANonEmptyDestination) {
    std::string src = dir.write("src.txt", "a\r\nb\r\n");
    std::string dst = dir.write("dst.txt", "old\r\n");
    // Cancel must leave the old content untouched; Ok, further down, adds the record after it.
    host.answers = {Button::Cancel};
    EXPECT_EQ(run(src, dst).outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Destionation file is not empty.  OK to append to the file?"});
    EXPECT_EQ(host.asked[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(read_file(dst), "old\r\n");
    host = {};
    host.answers = {Button::Ok};
    EXPECT_EQ(run(src, dst).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(dst), "old\r\na,b\r\n");
}

TEST_F(CombineRun, DestinationThatCannotBeOpenedEndsTheRunWithTheReport) {
    std::string src = dir.write("src.txt", "a\r\nb\r\n");
    JobResult r = run(src, dir.path("no/d.txt"));
    // Nothing was written: a refusal, shown by the final report.
    EXPECT_EQ(r.outcome, Outcome::Refused);
    // Stops the test if nothing was shown, since the next line reads the first message.
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_NE(host.asked[0].text.find("Cannot open the destination file"), std::string::npos);
    EXPECT_FALSE(host.count.has_value());

    // When the source cannot be opened either, only the source is named.
    host = {};
    run(dir.path("missing.txt"), dir.path("no/d.txt"));
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Invalid Source File"});
}

TEST_F(CombineRun, GroupSizeIsReadAnewForEveryGroup) {
    std::string src = dir.write("src.txt", lines(1, 9));
    std::string dst = dir.path("dst.txt");
    // At the first yield the counter already reads 1, so a group is counted before the host gets
    // its turn and the size is read again after it. The groups are then 1-2, 3-5 and 6-8, with 9
    // left over as a short record that is not counted.
    host.on_yield = [this](ScriptedHost& h) {
        if (h.count == 1u)
            size = 3;
    };
    EXPECT_EQ(run(src, dst).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(dst), "1,2\r\n3,4,5\r\n6,7,8\r\n9\r\n");
    EXPECT_EQ(host.count, 3u);
    EXPECT_EQ(host.yields, 4) << "once per group and once more for the short last group";
    EXPECT_EQ(host.busy_changes, (std::vector<bool>{true, false}));
}

TEST_F(CombineRun, GroupSizeChangedBelowOneEndsTheRunAtThatGroup) {
    std::string src = dir.write("src.txt", lines(1, 9));
    std::string dst = dir.path("dst.txt");
    // The size turns 0 after the second record, so the third group is refused while the two
    // finished records and their count remain.
    host.on_yield = [this](ScriptedHost& h) {
        if (h.count == 2u)
            size = 0;
    };
    JobResult r = run(src, dst);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(read_file(dst), "1,2\r\n3,4\r\n");
    EXPECT_EQ(host.texts(), std::vector<std::string>{kBelowOne});
    EXPECT_EQ(host.count, 2u);
}

TEST_F(CombineRun, StopQuestionAfterEachGroup) {
    std::string src = dir.write("src.txt", lines(1, 9));
    std::string dst = dir.path("dst.txt");
    host.on_yield = [](ScriptedHost& h) { h.stop = StopState::Requested; };
    host.answers = {Button::No, Button::Yes};
    EXPECT_EQ(run(src, dst).outcome, Outcome::Stopped);
    EXPECT_EQ(read_file(dst), "1,2\r\n3,4\r\n");
    EXPECT_EQ(host.count, 2u);
}

} // namespace
} // namespace tabrino
