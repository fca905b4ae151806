/*
 * Checks the job that writes each field of a delimited record on a line of its own, with an empty
 * line closing the block. The first test compares outputs over a table of sources, with and
 * without compression and under two kinds of host. The others share a fixture and follow one run
 * through its stages: the checks on the names, opening the destination and then the source, the
 * append question, the stop polls between fields, and the reporting of failures. Their scripted
 * host supplies answers in order and records what it was asked, so it has to be reset between runs
 * in one test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "method_run.h"
#include "methods/delimited/vertical_listing.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

TEST(VerticalListing, OneFieldALineAndAnEmptyLineAfterEachBlock) {
    struct Case {
        std::string source, compressed, uncompressed;
    };
    // Compression drops empty fields. In ",,," each comma ends an empty field and nothing follows
    // the last one, so the uncompressed form has three empty lines plus the block's own, four in
    // all, while the compressed form has nothing, not even the closing line. A field holding a
    // blank, as in "a, ,b", is not empty and stays either way.
    const std::vector<Case> cases = {
        {" \"Smith, J\",,42 ", "Smith, J\r\n42\r\n\r\n", "Smith, J\r\n\r\n42\r\n\r\n"},
        {",,,", "", "\r\n\r\n\r\n\r\n"},
        {"a,b,", "a\r\nb\r\n\r\n", "a\r\nb\r\n\r\n"},
        {",a", "a\r\n\r\n", "\r\na\r\n\r\n"},
        {"", "", ""},
        {"\r\n   \r\n\r\n", "", ""},
        {"a, ,b", "a\r\n \r\nb\r\n\r\n", "a\r\n \r\nb\r\n\r\n"},
        {"x,\"first\r\nsecond\",y", "x\r\nfirst\r\nsecond\r\ny\r\n\r\n", "x\r\nfirst\r\nsecond\r\ny\r\n\r\n"},
        // Lines joined for a continued field are not trimmed; a rest of blanks ends the record.
        {"\"a\r\n  b\",c,   \r\nz", "a\r\n  b\r\nc\r\n\r\nz\r\n\r\n", "a\r\n  b\r\nc\r\n\r\nz\r\n\r\n"},
        {"\"a\r\n\", \r\nz", "a\r\n\r\n\r\nz\r\n\r\n", "a\r\n\r\n\r\nz\r\n\r\n"},
        {"1,2\r\n3", "1\r\n2\r\n\r\n3\r\n\r\n", "1\r\n2\r\n\r\n3\r\n\r\n"},
        {std::string("\0,\xe9", 3), std::string("\0\r\n\xe9\r\n\r\n", 8), std::string("\0\r\n\xe9\r\n\r\n", 8)},
        {std::string(3000, 'v') + ",,x", std::string(3000, 'v') + "\r\nx\r\n\r\n",
         std::string(3000, 'v') + "\r\n\r\nx\r\n\r\n"},
    };
    // A window's host, and one that takes no call per record (the command line,
    // whose lines that hold their records are split in one pass).
    const JobHost::RecordCalls hosts[] = {{}, {false, false, false, false}};
    for (const auto& c : cases) {
        for (const auto& calls : hosts) {
          for (bool compress : {true, false}) {
            // A new host for each run, so questions and counts from an earlier case cannot leak
            // into this one.
            ScriptedHost host;
            host.calls = calls;
            VerticalListingJob job(compress);
            auto r = testing::run_method(host, vertical_listing_policy(), job, c.source);
            // The text after a mismatch names the source, the compress flag and the host's yield
            // setting, which together identify the failing combination.
            EXPECT_EQ(r.written, compress ? c.compressed : c.uncompressed)
                << c.source << " " << compress << " " << calls.yield;
            EXPECT_EQ(r.result.outcome, Outcome::Completed);
            EXPECT_TRUE(host.asked.empty());
            EXPECT_FALSE(host.count.has_value()) << "no counter";
          }
        }
    }
}

// GoogleTest builds a new fixture for each test, so folder, host and job start fresh there. Within
// one test the same job object is run repeatedly and must give the same results as a new one.
// Compression is on throughout.
struct VerticalRun : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    VerticalListingJob job{true};

    JobResult run(const std::string& src, const std::string& dst) {
        return run_job(host, {src, dst}, vertical_listing_policy(), job);
    }
};

TEST_F(VerticalRun, OneMessageForAnEmptyBoxAndOneFileUnderTwoNames) {
    std::string src = dir.write("src.txt", "a");
    // The link has a different path but leads to the same file, so comparing the two names as text
    // would not be enough to refuse it.
    std::filesystem::create_symlink(src, dir.path("link.txt"));
    struct Case {
        std::string source, destination, message;
    };
    const std::vector<Case> cases = {
        {"", dir.path("d.txt"), "Please specify Source and Destination files."},
        {src, "", "Please specify Source and Destination files."},
        {src, dir.path("link.txt"), "Destination and Source files must have different names."},
    };
    for (const auto& c : cases) {
        // Without the reset, the questions of earlier cases would still be in the list compared
        // below.
        host = {};
        EXPECT_EQ(run(c.source, c.destination).outcome, Outcome::Refused);
        EXPECT_EQ(host.texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(host.focused.has_value());
        // These refusals come before the busy state is entered, and therefore before either file
        // is opened.
        EXPECT_TRUE(host.busy_changes.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("d.txt")));
    // Blank boxes pass this check: a blank source simply cannot be opened.
    host = {};
    EXPECT_EQ(run("  ", dir.path("d.txt")).outcome, Outcome::Refused);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_NE(host.asked[0].text.find("Cannot open the source file"), std::string::npos);
    EXPECT_EQ(host.asked[0].icon, Icon::Exclamation);
    // Busy went on and off again, unlike in the cases above: this run got as far as opening files
    // before it was refused.
    EXPECT_EQ(host.busy_changes, (std::vector<bool>{true, false}));
    // The destination was opened first and stays behind, empty.
    EXPECT_EQ(read_file(dir.path("d.txt")), "");
}

TEST_F(VerticalRun, AsksItsOwnQuestionAfterOpeningTheDestination) {
    std::string src = dir.write("src.txt", "x,y");
    std::string dst = dir.write("dst.txt", "old\r\n");
    // No and Cancel are both refusals and must leave the old contents alone, although the
    // destination is already open when the question appears.
    for (Button answer : {Button::No, Button::Cancel}) {
        host = {};
        host.answers = {answer};
        EXPECT_EQ(run(src, dst).outcome, Outcome::Refused);
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(host.asked[0].text, dst + " is not empty.  OK to append? ");
        EXPECT_EQ(host.asked[0].title, dst);
        EXPECT_EQ(host.asked[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(host.asked[0].icon, Icon::Exclamation);
        EXPECT_EQ(host.busy_changes, (std::vector<bool>{true, false}));
        EXPECT_EQ(read_file(dst), "old\r\n");
    }
    host = {};
    host.answers = {Button::Yes};
    EXPECT_EQ(run(src, dst).outcome, Outcome::Completed);
    // The new block follows the old text directly, with no separating line added before it.
    EXPECT_EQ(read_file(dst), "old\r\nx\r\ny\r\n\r\n");
}

TEST_F(VerticalRun, PollsAndYieldsOncePerField) {
    std::string src = dir.write("src.txt", "a,b,c\r\nd,e\r\n");
    std::string dst = dir.path("dst.txt");
    // Stop is pressed during the yield after field b; No, then Yes at the next field.
    host.on_yield = [](ScriptedHost& h) {
        if (h.yields == 2)
            h.stop = StopState::Requested;
    };
    // The hook requests the stop just once, yet two questions are expected: No lets field c
    // through but leaves the request standing, so the poll before field d asks again and takes the
    // Yes.
    host.answers = {Button::No, Button::Yes};
    JobResult r = run(src, dst);
    EXPECT_EQ(r.outcome, Outcome::Stopped);
    // One yield each after a, b and c; the run ends before d gets its own.
    EXPECT_EQ(host.yields, 3);
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"Are you sure you want to abort?",
                                                      "Are you sure you want to abort?"}));
    EXPECT_EQ(host.asked[0].title, "Stop");
    // The question came before field c and before field d: the first record is
    // written, the one being split when Yes was given is not.
    EXPECT_EQ(read_file(dst), "a\r\nb\r\nc\r\n\r\n");
}

TEST_F(VerticalRun, ReportsAFailureEvenWhenTheRunReachesTheEnd) {
    std::string src = dir.write("src.txt", "a,b\r\n");
    // On Linux /dev/full opens normally and fails every write with "no space left", so the failure
    // arises in writing and not in opening.
    JobResult r = run(src, "/dev/full");
    // Completed says that the source was read to its end, not that the output was stored; a caller
    // has to look at failure as well.
    EXPECT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Error writing the destination file: No space left on device."});
    EXPECT_EQ(r.failure, host.asked[0].text);
}

TEST_F(VerticalRun, QuotedFieldLeftOpenEndsTheRunAfterTheBlocksBeforeIt) {
    std::string src = dir.write("src.txt", "a,b\r\nc,\"open\r\nstill open");
    std::string dst = dir.path("dst.txt");
    JobResult r = run(src, dst);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    // Field c was complete, but its record was not, because the open quote carries it on to the
    // end of the source. A block is written once its whole record has been split, so no part of
    // the second one appears.
    EXPECT_EQ(read_file(dst), "a\r\nb\r\n\r\n");
    EXPECT_EQ(host.texts(), std::vector<std::string>{std::string(text::kOpenQuotedField)});
}

} // namespace
} // namespace tabrino
