/*
 * Checks substitution first on the Substituter alone and then through whole SubstituteJob runs. A
 * plain find-and-replace loop serves as the model on random lines, and its result is held against
 * the Substituter's three ways out: a returned line, a line written to a RecordWriter, and a pass
 * over several lines at once. The job tests use temporary files and a scripted host, so they check
 * the questions asked, the focus, the yields and the line count as well as the bytes. Pairs whose
 * rewriting never ends are tested apart, with a small limit passed in.
 */
#include <gtest/gtest.h>

#include <random>

#include "methods/utilities/substitute.h"
#include "support/runs_of_lines.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

// Copies the result into its own string, because the Substituter it comes from ends with this
// call. It also expects the line not to be cut, so it suits only pairs whose rewriting comes to an
// end.
std::string apply(const std::string& from, const std::string& to, const std::string& line) {
    Substituter s(from, to);
    bool cut = false;
    std::string out(s.apply(line, cut));
    EXPECT_FALSE(cut);
    return out;
}

TEST(Substituter, RepeatsTheSearchFromTheLineStart) {
    struct Case {
        std::string from, to, line, expected;
    };
    // Each replacement is followed by a new search from the start, so ",," to "," takes "a,,,,b"
    // through "a,,,b" and "a,,b" to "a,b". With "ab" to "ba", "aabb" goes through "abab", "baab"
    // and "baba" to "bbaa". The NUL case gives its lengths explicitly, since a plain literal would
    // end at the first NUL.
    const std::vector<Case> cases = {
        {",,", ",", "a,,,,b", "a,b"},
        {"ab", "b", "aaab", "b"},
        {"abc", "x", "ABC abc", "ABC x"},
        {" a", "_", "a a  a", "a_ _"},
        {"x", "", "xaxbx", "ab"},
        {"zz", "y", "no match here", "no match here"},
        {"longer than the line", "y", "short", "short"},
        {"a", "b", "", ""},
        // Replacements that pull earlier text into a new occurrence.
        {"ab", "ba", "aabb", "bbaa"},
        {"ba", "a", "bbba", "a"},
        {std::string("\0", 1), "0", std::string("a\0\0b", 4), "a00b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(c.from, c.to, c.line), c.expected) << c.from << " -> " << c.to << " in " << c.line;
}

// Searching again from the start would never finish here, as each replacement brings FROM back.
// The original occurrences are therefore taken left to right without overlap: in "aaa" the pair
// "aa" is replaced by itself and the last "a" is left over.
TEST(Substituter, ToHoldingFromReplacesEachOriginalOccurrenceOnce) {
    EXPECT_EQ(apply("a", "aa", "aba"), "aabaa");
    EXPECT_EQ(apply(",", ",,", "a,b,"), "a,,b,,");
    EXPECT_EQ(apply("ab", "xaby", "abab"), "xabyxaby");
    EXPECT_EQ(apply("aa", "aa", "aaa"), "aaa");
}

// The rule word for word: search from the first character after each replacement.
std::optional<std::string> literal_rule(const std::string& from, const std::string& to, std::string line) {
    // The bound is needed even when TO does not contain FROM, because the text around a
    // replacement can complete a new occurrence. An empty optional means the line was still
    // changing after 10000 replacements.
    for (int i = 0; i < 10000; ++i) {
        auto at = line.find(from);
        if (at == std::string::npos)
            return line;
        line.replace(at, from.size(), to);
    }
    return std::nullopt;
}

TEST(Substituter, AgreesWithTheLiteralRuleOnRandomLines) {
    std::mt19937 rng(53);
    // Three letters and short lengths make FROM turn up often. FROM has at least one character,
    // while TO and the line may be empty.
    auto word = [&](std::size_t max_len, std::size_t min_len) {
        std::uniform_int_distribution<std::size_t> len(min_len, max_len);
        std::string s(len(rng), 'a');
        for (char& c : s)
            c = "ab,"[rng() % 3];
        return s;
    };
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string from = word(3, 1), to = word(4, 0), line = word(24, 0);
        // A TO that holds FROM follows the other rule, once per original occurrence, which the
        // literal loop does not model.
        if (to.find(from) != std::string::npos)
            continue;
        auto expected = literal_rule(from, to, line);
        if (!expected)
            continue;
        ++compared;
        ASSERT_EQ(apply(from, to, line), *expected) << from << " -> " << to << " in " << line;
        // The job writes straight into the destination: the same bytes.
        Substituter s(from, to);
        RecordWriter w = RecordWriter::to_memory();
        bool cut = false;
        s.write_line(line, w, cut);
        ASSERT_EQ(w.memory(), *expected + "\r\n") << from << " -> " << to << " in " << line;
        // Many lines in one pass: the same bytes for each.
        if (const std::size_t per_byte = s.lines_per_byte(); per_byte > 0) {
            // The random words hold no CR or LF, so this is exactly two lines, one ended by a lone
            // CR and one by CR LF. Both must come out ended by CR LF.
            const std::string text = line + "\r" + line + "\r\n";
            // The output room is worked out from the input: lines_per_byte() bytes for each input
            // byte, plus 16.
            std::string pass(per_byte * text.size() + 16, '?');
            char* o = pass.data();
            std::uint64_t lines = 0;
            const char* const end = text.data() + text.size();
            // Returning the end means the whole text was consumed. The call moves o past the last
            // byte written, which is how the buffer is trimmed below before it is compared.
            ASSERT_EQ(s.write_lines(text.data(), end, end, false, o, lines), end);
            EXPECT_EQ(lines, 2u);
            pass.resize(static_cast<std::size_t>(o - pass.data()));
            ASSERT_EQ(pass, *expected + "\r\n" + *expected + "\r\n") << from << " -> " << to << " in " << line;
        }
    }
    // Skipped pairs must not hollow out the test: more than half of the 20000 rounds have to reach
    // the comparison.
    EXPECT_GT(compared, 10000);
}

TEST(Substituter, EndlessRewritingIsCutShort) {
    // Each replacement forms a new occurrence further left, without end.
    Substituter s("ab", "bbaa", 10000);
    bool cut = false;
    // The first steps are "abb", "bbaab", "bbabbaa", growing by two bytes each time. The
    // assertions below are loose bounds, so they do not fix the exact step at which the limit
    // strikes.
    std::string_view out = s.apply("abb", cut);
    EXPECT_TRUE(cut);
    EXPECT_GT(s.replacements(), 10u);
    EXPECT_LT(out.size(), 100000u);
}

// The command line rewrites the lines lying whole in the reader's buffer in
// passes; across buffers and passes, by either line-end rule, with lines longer
// than a pass, and for pairs that take the passes and pairs that cannot, the
// run is the window's, record for record.
TEST(Substituter, RunsOfLinesGiveTheWindowsRun) {
    std::mt19937 rng(59);
    const std::string text = testing::random_lines(rng, 450'000, "Main Street, a\r\n");
    // The last two cannot take the passes: TO twenty times FROM, a CR in FROM.
    const std::pair<std::string, std::string> pairs[] = {
        {"Main", "Side"}, {"a", ""}, {"ai", "Long replacement"}, {"a", std::string(20, 'x')}, {"a\r", "b"}};
    const TextChoice choices[] = {{}, {EncodingChoice::Automatic, LineEndsChoice::LF}};
    for (const auto& [from, to] : pairs) {
        for (const TextChoice& choice : choices) {
            // The job is built inside the lambda, so each call starts with a fresh one.
            const auto r = testing::run_both_ways(
                [&](JobHost& host, const JobFiles& files) {
                    SubstituteJob job(from, to);
                    return run_job(host, files, substitute_policy(), job);
                },
                text, choice);
            EXPECT_EQ(r.result[0].outcome, Outcome::Completed) << from;
            EXPECT_TRUE(testing::same_both_ways(r)) << from;
        }
    }
}

struct Substitute : ::testing::Test {
    TempDir dir;
    ScriptedHost host;

    JobResult run(const std::string& from, const std::string& to, std::string_view bytes, std::string& out) {
        std::string src = dir.write("src.txt", bytes);
        std::string dst = dir.path("dst.txt");
        // A filled destination is refused, and one test may call this several times in the same
        // directory.
        std::filesystem::remove(dst);
        SubstituteJob job(from, to);
        JobResult r = run_job(host, {src, dst}, substitute_policy(), job);
        out = read_file(dst);
        return r;
    }
};

TEST_F(Substitute, CopiesEveryLineAndYieldsTwicePerLine) {
    std::string out;
    // The four lines are "a,,,,b", an empty one, "no\nlf" and "last". The lone LF stays inside its
    // line because the file's line ends are CR LF, and the last line gains the line end it lacked.
    // Two yields for each line make eight.
    JobResult r = run(",,", ",", "a,,,,b\r\n\r\nno\nlf\r\nlast", out);
    EXPECT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(out, "a,b\r\n\r\nno\nlf\r\nlast\r\n");
    EXPECT_EQ(r.count, 4u);
    EXPECT_EQ(host.yields, 8);
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(Substitute, FromAndToChecks) {
    struct Case {
        std::string from, to;
        std::vector<Button> answers;
        std::vector<std::string> texts;
        std::optional<Box> focus;
        std::string out;
    };
    const std::string blank_to = "Did you intend to leave the TO string BLANK?.";
    // Spaces alone count as blank for both strings. A blank FROM is refused outright, while a
    // blank TO may be confirmed with Yes and is then used as typed, so two spaces turn "abc" into
    // "  bc". An empty out stands for a run that wrote nothing.
    const std::vector<Case> cases = {
        {"", "x", {}, {"Please specify FROM string."}, Box::Third, ""},
        {"  ", "x", {}, {"Please specify FROM string."}, Box::Third, ""},
        {"a", "", {Button::No}, {blank_to}, Box::Fourth, ""},
        {"a", " ", {Button::Cancel}, {blank_to}, Box::Fourth, ""},
        {"a", "", {Button::Yes}, {blank_to}, std::nullopt, "bc\r\n"},
        {"a", "  ", {Button::Yes}, {blank_to}, std::nullopt, "  bc\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh host for each case, so questions, answers and focus do not carry over.
        host = {};
        host.answers = {c.answers.begin(), c.answers.end()};
        std::string out;
        run(c.from, c.to, "abc", out);
        EXPECT_EQ(host.texts(), c.texts) << c.from << "|" << c.to;
        EXPECT_EQ(host.focused, c.focus) << c.from << "|" << c.to;
        EXPECT_EQ(out, c.out);
    }
    // The blank-TO question comes before the same-name check.
    host = {};
    std::string src = dir.write("same.txt", "a");
    SubstituteJob job("a", "");
    run_job(host, {src, src}, substitute_policy(), job);
    EXPECT_EQ(host.texts(), (std::vector<std::string>{blank_to}));
}

TEST_F(Substitute, EndlessLineEndsTheRunWithItsReport) {
    std::string src = dir.write("src.txt", "ok\r\nabb\r\nnever\r\n");
    std::string dst = dir.path("dst.txt");
    SubstituteJob job("ab", "bbaa", 100000);
    JobResult r = run_job(host, {src, dst}, substitute_policy(), job);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    // The line that was cut is counted, but the run stops there and the third line is not reached.
    EXPECT_EQ(r.count, 2u);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].icon, Icon::None);
    EXPECT_NE(host.asked[0].text.find("line 2 kept forming new occurrences"), std::string::npos);
    std::string out = read_file(dst);
    EXPECT_EQ(out.substr(0, 4), "ok\r\n");
    EXPECT_EQ(out.find("never"), std::string::npos);
}

} // namespace
} // namespace tabrino
