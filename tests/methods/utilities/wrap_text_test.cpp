/*
 * Checks how text is wrapped to a width, from the single line up to complete jobs. The first tests
 * turn a width text into a number with line_width and pass it to wrap_line, which writes to
 * memory. The fixture's tests go through run_job with a scripted host and temporary files, so they
 * also cover refusals, the focus, the count and the bytes on disk. The last test compares the two
 * ways a host can take records, using random text under several widths and encodings.
 */
#include <gtest/gtest.h>

#include "methods/utilities/wrap_text.h"
#include "support/runs_of_lines.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

// A blank belongs to the word before it and counts towards the width. At width 5, "abc " takes 4
// and "ef" would make 6, so "ef" starts a new line. A piece wider than the width gets a line to
// itself, as "abcde " does with its 6 characters.
TEST(WrapLine, FillsGreedilyAndNeverBreaksWords) {
    struct Case {
        std::string width, line;
        std::vector<std::string> lines;
    };
    // In a run of blanks each one is a piece of its own: at width 3, "a    b" fills up with "a"
    // and two blanks, and the other two blanks open the next line. A tab is no place to break. An
    // empty line still gives one empty record.
    const std::vector<Case> cases = {
        {"10", "The quick brown fox jumps", {"The quick ", "brown fox ", "jumps"}},
        {"10", "short", {"short"}},
        {"10", "", {""}},
        {"5", "abcde", {"abcde"}},
        {"5", "abc ef", {"abc ", "ef"}},
        {"5", "abcde ", {"abcde "}},
        {"2", "ab cd ", {"ab ", "cd "}},
        {"3", "abcdefg hi", {"abcdefg ", "hi"}},
        {"4", "a  b", {"a  b"}},
        {"3", "a    b", {"a  ", "  b"}},
        {"1", "  ", {" ", " "}},
        {"6", "tab\there x", {"tab\there ", "x"}},
        // Below 1 every word stands alone; fractions above 1 act as their whole part.
        {"-3", "a bb c", {"a ", "bb ", "c"}},
        {"0.5", "a b", {"a ", "b"}},
        {"4.9", "ab cd", {"ab ", "cd"}},
        {"1e3", "ab cd", {"ab ", "cd"}},
    };
    for (const auto& c : cases) {
        // The width must be present before it is dereferenced below, so a missing one ends the
        // test here. "4.9" has to act as 4, since 5 would keep "ab cd" whole; "1e3" splits the
        // same text, so it is not taken as 1000.
        auto w = line_width(c.width);
        ASSERT_TRUE(w) << c.width;
        RecordWriter out = RecordWriter::to_memory();
        wrap_line(c.line, *w, out);
        std::string expected;
        for (const auto& l : c.lines)
            expected += l + "\r\n";
        EXPECT_EQ(out.memory(), expected) << c.width << " [" << c.line << "]";
    }
}

// Only a value of zero counts as no width: "-0" and "0.0" give none, while "-3" and "0.5" in the
// test above are accepted.
TEST(WrapLine, NoWidthWhenTheTextReadsAsZero) {
    for (const char* t : {"", "0", "abc", "  ", "0.0", "-0"})
        EXPECT_FALSE(line_width(t)) << t;
}

struct Wrap : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
};

TEST_F(Wrap, CountsSourceLines) {
    // At width 3 the first line becomes three records, so six are written from four source lines,
    // and the count must stay 4. The last line has no end in the source but gets CR LF in the
    // result.
    std::string src = dir.write("src.txt", "aa bb cc\r\n\r\n\r\nx");
    std::string dst = dir.path("dst.txt");
    WrapTextJob job("3");
    JobResult r = run_job(host, {src, dst}, wrap_text_policy(), job);
    EXPECT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(r.count, 4u);
    EXPECT_EQ(read_file(dst), "aa \r\nbb \r\ncc\r\n\r\n\r\nx\r\n");
}

// Source and destination are the same file here, yet the width message must be the only one shown,
// with the focus on the third box.
TEST_F(Wrap, WidthIsCheckedBeforeTheSameName) {
    std::string src = dir.write("src.txt", "a");
    for (const char* t : {"", "0", "abc"}) {
        host = {};
        WrapTextJob job(t);
        EXPECT_EQ(run_job(host, {src, src}, wrap_text_policy(), job).outcome, Outcome::Refused);
        EXPECT_EQ(host.texts(), std::vector<std::string>{"Please specify number of characters per line."});
        EXPECT_EQ(host.focused, Box::Third);
    }
}

// A width of hundreds of digits used to read as 0, "no width given".
TEST_F(Wrap, WidthPastAnyCountIsRefused) {
    // The limit holds for the size of the number whatever its sign: a minus before 400 zeros is
    // refused too, although "-3" is a valid width. The middle text is 10 to the 19th, ten times
    // the limit.
    std::string src = dir.write("src.txt", "a b");
    for (const std::string& t : {"1" + std::string(400, '0'), std::string("10000000000000000000"), "-1" + std::string(400, '0')}) {
        host = {};
        WrapTextJob job(t);
        EXPECT_EQ(run_job(host, {src, dir.path("dst.txt")}, wrap_text_policy(), job).outcome, Outcome::Refused);
        EXPECT_EQ(host.texts(), std::vector<std::string>{"The number of characters per line is too large: at most "
                                                         "1000000000000000000."});
        EXPECT_EQ(host.focused, Box::Third);
    }
    // The largest width taken leaves every line whole.
    host = {};
    // The limit itself is still accepted, so the comparison must stay inclusive.
    WrapTextJob job("1000000000000000000");
    EXPECT_EQ(run_job(host, {src, dir.path("dst.txt")}, wrap_text_policy(), job).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(dir.path("dst.txt")), "a b\r\n");
}

TEST_F(Wrap, LongLineWithoutBlanksStaysOneLine) {
    // A single word of 3 MiB, far wider than 80, must come out in one piece and count as one line.
    std::string line(3 * 1024 * 1024, 'x');
    std::string src = dir.write("src.txt", line);
    std::string dst = dir.path("dst.txt");
    WrapTextJob job("80");
    JobResult r = run_job(host, {src, dst}, wrap_text_policy(), job);
    EXPECT_EQ(r.count, 1u);
    EXPECT_EQ(read_file(dst), line + "\r\n");
}

// The command line wraps the lines lying whole in the source's buffer in
// passes; across buffers and passes, by either line-end rule, in bytes and in
// UTF-8 characters (sequences cut at random among them), for lines that fit,
// lines cut many times and words wider than the line, the run is the
// window's, record for record.
TEST(WrapLine, RunsOfLinesGiveTheWindowsRun) {
    // The fixed seed gives the same text on every run, so a failure can be repeated.
    std::mt19937 rng(61);
    const std::string text = testing::random_lines(rng, 450'000, "word ab  \xC3\xA9\xE2\x82\xAC\r\n");
    const TextChoice choices[] = {{EncodingChoice::Western, LineEndsChoice::Automatic},
                                  {EncodingChoice::Western, LineEndsChoice::LF},
                                  {EncodingChoice::Utf8, LineEndsChoice::Automatic},
                                  {EncodingChoice::Utf8, LineEndsChoice::LF}};
    for (const char* width : {"0.5", "1", "7", "40", "100"}) {
        for (const TextChoice& choice : choices) {
            // The job is built inside the callback, so each of the two runs starts with a fresh
            // one.
            const auto r = testing::run_both_ways(
                [&](JobHost& host, const JobFiles& files) {
                    WrapTextJob job(width);
                    return run_job(host, files, wrap_text_policy(), job);
                },
                text, choice);
            // Two runs refused alike would also compare as equal, so completion is checked
            // separately; the comparison below then extends it to the second run.
            EXPECT_EQ(r.result[0].outcome, Outcome::Completed) << width;
            EXPECT_TRUE(testing::same_both_ways(r)) << width;
        }
    }
}

} // namespace
} // namespace tabrino
