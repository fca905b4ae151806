#include <gtest/gtest.h>

#include <array>
#include <random>

#include "core/line_reader.h"
#include "method_run.h"
#include "methods/delimited/misc_to_comma.h"
#include "methods/delimited/tab_to_comma.h"
#include "support/runs_of_lines.h"

namespace tabrino {
namespace {

TEST(TabToComma, QuotesEachPiece) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\tb\tc", "\"a\",\"b\",\"c\""},
        {"a", "\"a\""},
        {"a\t\tb", "\"a\",\"\",\"b\""},
        {"\ta", "\"\",\"a\""},
        {"a\t", "\"a\""},
        {"\t", "\"\""},
        {"\t\t", "\"\",\"\""},
        {"", ""},
        {" x \ty,z", "\" x \",\"y,z\""},
        {"say \"hi\"\tx", "\"say \"hi\"\",\"x\""},
        {std::string("\0\xff\tb", 4), std::string("\"\0\xff\",\"b\"", 8)},
    };
    for (const auto& [line, record] : cases) {
        RecordWriter out = RecordWriter::to_memory();
        write_tab_as_comma(line, out);
        EXPECT_EQ(out.memory(), record + "\r\n") << line;
    }
}

// The rule as written, piece by piece: every separator ends a piece.
std::string reference(std::string_view rest, char separator) {
    std::string out;
    for (std::size_t at = 0; at != std::string_view::npos;) {
        at = rest.find(separator);
        out += ",\"" + std::string(rest.substr(0, at)) + "\"";
        rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + 1);
    }
    return out.substr(1);
}

// Both copies (the one this CPU uses and the portable one), on lines of every
// length up to a few vector blocks, from no separators to runs of them.
TEST(TabToComma, MatchesTheRuleOnRandomLines) {
    std::mt19937 rng(7);
    const char others[] = {'a', 'b', ' ', '"', ',', '\0', '\xff', '\n', '\t'};
    for (unsigned i = 0; i < 6000; ++i) {
        const char separator = i % 3 == 2 ? ',' : '\t';
        const unsigned percent = std::array<unsigned, 5>{0, 5, 20, 60, 100}[i % 5];
        std::string line(rng() % 90, 'x');
        for (char& c : line)
            c = rng() % 100 < percent ? separator : others[rng() % sizeof others];
        std::string expected = reference(line, separator) + "\r\n";
        RecordWriter vector = RecordWriter::to_memory();
        write_quoted_pieces(line, separator, vector);
        ASSERT_EQ(vector.memory(), expected) << i;
        RecordWriter portable = RecordWriter::to_memory();
        write_quoted_pieces_portable(line, separator, portable);
        ASSERT_EQ(portable.memory(), expected) << i;
    }
}


// A few random lines with every line end the rules meet (CR, LF, CR LF, none
// at the end), empty ones, separators at the ends, and lengths about a vector
// block's.
std::string random_short_lines(std::mt19937& rng, std::size_t lines, char separator) {
    const char bytes[] = {'a', ' ', '"', ',', '\xff', separator, separator, '\r', '\n'};
    const char* const ends[] = {"\r\n", "\r", "\n", "\r\n"};
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        std::size_t size = std::array<std::size_t, 8>{0, 1, 2, 15, 16, 17, 40, 90}[rng() % 8];
        for (std::size_t j = 0; j < size; ++j)
            text += rng() % 4 == 0 ? bytes[rng() % sizeof bytes] : static_cast<char>('b' + rng() % 20);
        text += ends[rng() % 4];
    }
    if (rng() % 2 == 0)
        text.resize(text.size() - rng() % std::min<std::size_t>(text.size() + 1, 3));
    return text;
}

// A text's lines written one by one, as read by the line reader.
std::string line_by_line(const std::string& text, const LineQuoting& how) {
    LineReader reader = LineReader::from_text(text);
    reader.use_format(TextFormat{.line_ends = how.lf_ends ? LineEnds::LF : LineEnds::CR});
    RecordWriter out = RecordWriter::to_memory();
    for (std::string_view line; reader.next_line(line);) {
        if (how.drop_last_separator)
            write_tab_as_comma(line, out);
        else
            write_quoted_pieces(line, how.separator, out);
    }
    return std::string(out.memory());
}

// Many lines in one pass, by either copy, give what the lines give one by one,
// by either line-end rule and either way of quoting.
TEST(TabToComma, LinesInOnePassAsOneByOne) {
    std::mt19937 rng(17);
    for (unsigned i = 0; i < 3000; ++i) {
        const bool tab = i % 2 == 0;
        const LineQuoting how{.separator = tab ? '\t' : ",;\0"[i % 3],
                              .lf_ends = i % 4 < 2,
                              .drop_last_separator = tab,
                              .empty_line_bare = tab};
        const std::string text = random_short_lines(rng, rng() % 12, how.separator);
        const std::string expected = line_by_line(text, how);
        for (bool portable : {false, true}) {
            RecordWriter out = RecordWriter::to_memory();
            write_quoted_lines(text, how, out, portable);
            ASSERT_EQ(out.memory(), expected) << i << " portable " << portable;
        }
    }
}

// The command line converts the lines lying whole in the reader's buffer in
// passes; across buffers and passes, with lines longer than a pass, the run is
// the window's, record for record.
TEST(TabToComma, RunsOfLinesGiveTheWindowsRun) {
    std::mt19937 rng(23);
    for (const char* box : {"Tab", ";"}) {
        const char separator = delimiter_for(box).front();
        // Also a CR the last byte of the reader's first buffer, its LF the
        // first of the next.
        std::string edge(2138, 'h');
        edge += "\r\n";
        while (edge.size() < LineReader::kDefaultBuffer + 5000)
            edge += std::string("a") + separator + "b\r\n";
        ASSERT_EQ(edge.substr(LineReader::kDefaultBuffer - 1, 2), "\r\n");
        const std::string bytes = std::string("ab \",\xff\r\n") + separator + separator;
        const std::string texts[] = {testing::random_lines(rng, 700'000, bytes), edge};
        const TextChoice choices[] = {{}, {EncodingChoice::Automatic, LineEndsChoice::LF}};
        for (const std::string& text : texts) {
            for (const TextChoice& choice : choices) {
                const auto r = testing::run_both_ways(
                    [&](JobHost& host, const JobFiles& files) {
                        if (separator == '\t') {
                            TabToCommaJob job;
                            return run_job(host, files, tab_to_comma_policy(), job);
                        }
                        MiscToCommaJob job(box);
                        return run_job(host, files, misc_to_comma_policy(), job);
                    },
                    text, choice);
                EXPECT_EQ(r.result[0].outcome, JobResult::Outcome::Completed) << box;
                EXPECT_TRUE(testing::same_both_ways(r)) << box;
            }
        }
    }
}

} // namespace
} // namespace tabrino
