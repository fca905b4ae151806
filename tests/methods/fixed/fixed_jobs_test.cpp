#include <gtest/gtest.h>

#include "support/split_line.h"

#include <cstring>
#include <memory>

#include <array>
#include <random>

#include "methods/fixed/fixed_jobs.h"
#include "methods/fixed/fixed_test_cases.h"
#include "support/runs_of_lines.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::split_line;

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

using testing::LineCase;
using testing::table_of;

TEST(FixedToComma, CutsTrimsAndQuotesByKind) {
    const std::vector<LineCase> cases = {
        {{"1,5", "6,3,N"}, "Smith 42", "\"Smith\",42"},
        {{"1,5", "6,3,N"}, "Jo", "\"Jo\","},
        {{"1,5", "6,3,N"}, "", "\"\","},
        {{"1,5", "6,3,N"}, "     \t 7 ", "\"\",\t 7"},
        {{"1,3,N", "1,2", "2,9"}, "a\"b,cd", "a\"b,\"a\"\",\"\"b,cd\""},
        {{"3,2"}, "ab", "\"\""},
        {{}, "anything", ""},
        {{"1,2"}, std::string("\xe9\0z", 3), std::string("\"\xe9\0\"", 4)},
        // Records too large to build in place take the piecewise path.
        {{"1,70000", "70001,3,N"}, std::string(70000, 'x') + "  7", "\"" + std::string(70000, 'x') + "\",7"},
        // A long line with short fields is still built in place.
        {{"1,3", "69998,3,N"}, "abc" + std::string(69994, 'x') + " 12", "\"abc\",12"},
    };
    for (const auto& c : cases) {
        RecordWriter out = RecordWriter::to_memory();
        write_fixed_as_comma(c.line, table_of(SpecLayout::FixedToComma, c.spec), out);
        EXPECT_EQ(out.memory(), c.record + "\r\n") << c.line;
    }
}

TEST(Restructure, PlacesTrimmedValuesWithoutCutting) {
    const std::vector<LineCase> cases = {
        {{"4,Z|10,3", "10,L|1,5", "6,R|6,4"}, "ABCDE 12  7", "0007ABCDE         12"},
        {{"3,L|1,5", "2,R|1,1"}, "ABCDE", "ABCDE A"},
        {{"3,L|1,2", "3,R|1,2", "3,Z|1,2"}, "   x", "      000"},
        {{"2,L|9,1", "3,Z|9,1"}, "short", "  000"},
        {{"2,R|3,1", "1,L|1,1", "2,Z|1,2"}, "abc", " caab"},
        {{"3,Z|1,3"}, "-1 ", "0-1"},
        {{}, "abc", ""},
        // Records too large to build in place take the piecewise path.
        {{"70002,R|1,70000", "2,Z|70001,1"}, std::string(70000, 'x') + "7", "  " + std::string(70000, 'x') + "07"},
    };
    for (const auto& c : cases) {
        RecordWriter out = RecordWriter::to_memory();
        write_restructured(c.line, table_of(SpecLayout::Restructuring, c.spec), out);
        EXPECT_EQ(out.memory(), c.record + "\r\n") << c.line;
    }
}

TEST(CommaToFixed, FitsEachFieldIntoItsWidth) {
    const std::vector<LineCase> cases = {
        {{"5,L", "4,R", "6,Z"}, "ab,cd,123", "ab     cd000123"},
        {{"5,L", "4,R", "6,Z"}, "ab", "ab   "},
        {{"5,L", "4,R", "6,Z"}, "\"ab\",\"cd\"", "ab     cd"},
        {{"5,L", "4,R", "6,Z"}, ",,", "         "},
        {{"5,L", "4,R", "6,Z"}, ",,x", "         00000x"},
        {{"3,Z"}, "abcde", "abc"},
        {{"3,R"}, "abcde", "abc"},
        {{"3,L"}, "abcde", "abc"},
        {{"5,Z"}, "-12", "00-12"},
        // Records too large to build in place take the piecewise path.
        {{"70000,R", "3,Z"}, "abc,7", std::string(69997, ' ') + "abc007"},
        {{"3,L", "70000,L"}, std::string(70005, 'y') + ",z", "yyyz" + std::string(69999, ' ')},
        {{"4,Z"}, "ab", "00ab"},
        {{"4,L"}, "ab,", "ab  "},
        {{"4,L", "2,R"}, " a , b", " a   b"},
        {{"4,L"}, "", ""},
    };
    for (const auto& c : cases) {
        std::vector<Field> fields;
        ASSERT_EQ(split_line(c.line, fields), SplitResult::Ok);
        RecordWriter out = RecordWriter::to_memory();
        EXPECT_TRUE(write_comma_as_fixed({c.line, fields}, table_of(SpecLayout::CommaToFixed, c.spec), out));
        EXPECT_EQ(out.memory(), c.record + "\r\n") << c.line;
    }
    // A field with no definition at its position refuses the whole record.
    for (const std::string line : {"a,b,c", "a,b"}) {
        std::vector<Field> fields;
        split_line(line, fields);
        RecordWriter out = RecordWriter::to_memory();
        EXPECT_FALSE(write_comma_as_fixed({line, fields}, table_of(SpecLayout::CommaToFixed, {"3,L", "", "2,R"}), out));
        EXPECT_EQ(out.memory(), "") << line;
    }
}

// The three rules written out plainly, to check the record-at-a-time writers on
// long lines, many fields, and values at every offset from the line's end.
std::string plain_cut_trim(const std::string& line, const SpecField& f) {
    std::string v = f.start > line.size() ? "" : line.substr(f.start - 1, f.length);
    while (!v.empty() && v.front() == ' ')
        v.erase(0, 1);
    while (!v.empty() && v.back() == ' ')
        v.pop_back();
    return v;
}

std::string plain_placed(const std::string& value, std::size_t width, Fill fill) {
    std::string pad(width > value.size() ? width - value.size() : 0, fill == Fill::Zero ? '0' : ' ');
    return fill == Fill::Left ? value + pad : pad + value;
}

struct RandomText {
    std::mt19937 rng{1997};
    std::size_t below(std::size_t n) { return rng() % n; }
    std::string text(std::size_t max_size, std::string_view alphabet) {
        std::string s(below(max_size + 1), ' ');
        for (char& c : s)
            c = alphabet[below(alphabet.size())];
        return s;
    }
    Fill fill() { return std::array{Fill::Left, Fill::Right, Fill::Zero}[below(3)]; }
};

constexpr std::string_view kLineAlphabet{"    ab\",\t\0\xff\n9", 14};

TEST(FixedToComma, MatchesTheRuleOnRandomLines) {
    RandomText r;
    for (int i = 0; i < 3000; ++i) {
        FieldTable t;
        for (std::size_t n = r.below(60); n > 0; --n)
            t.fields.push_back({1 + r.below(300), 1 + r.below(i % 2 ? 8 : 90), 0, Fill::Left,
                                r.below(2) == 0, true});
        std::string line = r.text(r.below(4) == 0 ? 20 : 400, kLineAlphabet);
        std::string expected;
        for (std::size_t k = 0; k < t.fields.size(); ++k) {
            const SpecField& f = t.fields[k];
            std::string v = plain_cut_trim(line, f);
            expected += (k == 0 ? "" : ",") + (f.numeric ? v : "\"" + v + "\"");
        }
        RecordWriter out = RecordWriter::to_memory();
        write_fixed_as_comma(line, t, out);
        ASSERT_EQ(out.memory(), expected + "\r\n") << i;
    }
}

TEST(Restructure, MatchesTheRuleOnRandomLines) {
    RandomText r;
    for (int i = 0; i < 3000; ++i) {
        FieldTable t;
        for (std::size_t n = r.below(60); n > 0; --n)
            t.fields.push_back({1 + r.below(300), 1 + r.below(i % 2 ? 8 : 90),
                                1 + r.below(i % 3 ? 20 : 400), r.fill(), false, true});
        std::string line = r.text(r.below(4) == 0 ? 20 : 400, kLineAlphabet);
        std::string expected;
        for (const SpecField& f : t.fields)
            expected += plain_placed(plain_cut_trim(line, f), f.width, f.fill);
        RecordWriter out = RecordWriter::to_memory();
        write_restructured(line, t, out);
        ASSERT_EQ(out.memory(), expected + "\r\n") << i;
    }
}

TEST(CommaToFixed, MatchesTheRuleOnRandomRecords) {
    RandomText r;
    for (int i = 0; i < 3000; ++i) {
        FieldTable t;
        for (std::size_t n = r.below(60); n > 0; --n)
            t.fields.push_back({0, 0, 1 + r.below(i % 3 ? 20 : 300), r.fill(), false,
                                r.below(30) != 0});
        std::vector<Field> fields;
        std::string line = r.text(r.below(4) == 0 ? 20 : 600, kLineAlphabet);
        // The one-line path writes exactly what splitting and fitting write, or
        // leaves the record alone (a field open at the line's end among them).
        RecordWriter direct = RecordWriter::to_memory();
        const bool handled = write_comma_line_as_fixed(line, t, direct);
        if (split_line(line, fields) != SplitResult::Ok) {
            ASSERT_FALSE(handled) << i;
            ASSERT_EQ(direct.memory(), "") << i;
            continue;
        }
        std::string expected;
        bool fits = true;
        for (std::size_t p = 0; p < fields.size(); ++p) {
            if (p >= t.fields.size() || !t.fields[p].defined) {
                fits = false;
                break;
            }
            const SpecField& f = t.fields[p];
            expected += plain_placed(std::string(fields[p].text.substr(0, f.width)), f.width, f.fill);
        }
        RecordWriter out = RecordWriter::to_memory();
        ASSERT_EQ(write_comma_as_fixed({line, fields}, t, out), fits) << i;
        ASSERT_EQ(out.memory(), fits ? expected + "\r\n" : "") << i;
        ASSERT_EQ(direct.memory(), handled ? out.memory() : "") << i;
        ASSERT_TRUE(handled || !fits) << i;
    }
}

// The converters on the frame: their departures and their run-ending failures.
struct Converters : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
};

TEST_F(Converters, SameFileIsRefusedBeforeAnyQuestion) {
    std::string src = dir.write("src.txt", "abc\r\n");
    std::string spec = dir.write("spec.txt", "1,1");
    FixedToCommaJob job(spec);
    auto r = run_job(host, {src, dir.path("./src.txt")}, fixed_to_comma_policy(), job);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text, "Destination and Source files must have different names.");
    EXPECT_EQ(host.asked[0].icon, Icon::None);
    EXPECT_EQ(read_file(src), "abc\r\n");
    // Only the file counts: blank names pass on to the open step.
    RestructureJob restructure(dir.write("restructure.txt", "1,L|1,1"));
    run_job(host, {"", ""}, restructure_policy(), restructure);
    EXPECT_EQ(host.texts().back(), "Invalid Source File.");
}

TEST_F(Converters, SpecFileIsReadAfterTheAppendPromptAndBeforeOpening) {
    std::string src = dir.write("src.txt", "abc\r\n");
    std::string dst = dir.write("dst.txt", "old");
    std::string bad = dir.write("bad.txt", "1,10\r\n\r\nabc");
    host.answers = {Button::Ok};
    FixedToCommaJob job(bad);
    auto r = run_job(host, {src, dst}, fixed_to_comma_policy(), job);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), (std::vector<std::string>{
                                "Destionation file is not empty.  OK to append to the file?",
                                "Incorrect specifications line 3"}));
    EXPECT_EQ(read_file(dst), "old");
    EXPECT_FALSE(host.count);

    // A missing destination is not opened (not created) when the spec fails.
    host.asked.clear();
    RestructureJob restructure(dir.path("nospec.txt"));
    run_job(host, {src, dir.path("new.txt")}, restructure_policy(), restructure);
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"Specification File is not valid."}));
    EXPECT_FALSE(std::filesystem::exists(dir.path("new.txt")));
}

TEST_F(Converters, EmptySpecFileGivesEmptyLinesThatCount) {
    std::string src = dir.write("src.txt", "one\r\ntwo\r\n\r\n");
    std::string spec = dir.write("spec.txt", "");
    for (int layout = 0; layout < 2; ++layout) {
        std::string dst = dir.path("out" + std::to_string(layout));
        FixedToCommaJob a(spec);
        RestructureJob b(spec);
        JobMethod& job = layout == 0 ? static_cast<JobMethod&>(a) : static_cast<JobMethod&>(b);
        auto r = run_job(host, {src, dst}, layout == 0 ? fixed_to_comma_policy() : restructure_policy(), job);
        EXPECT_EQ(r.outcome, Outcome::Completed);
        EXPECT_EQ(r.count, 3u);
        EXPECT_EQ(read_file(dst), "\r\n\r\n\r\n");
    }
}

TEST_F(Converters, CommaToFixedOpensTheDestinationFirstWithItsOwnMessages) {
    std::string spec = dir.write("spec.txt", "2,L");
    std::string dst = dir.path("dst.txt");
    CommaToFixedJob job(spec);
    auto r = run_job(host, {dir.path("missing.csv"), dst}, comma_to_fixed_policy(), job);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"Invalid Source File"}));
    // The destination was opened (and so created) before the source failed.
    EXPECT_TRUE(std::filesystem::exists(dst));
    host.asked.clear();
    run_job(host, {dir.write("src.csv", "a"), dir.path("no/dst.txt")}, comma_to_fixed_policy(), job);
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"Invalid Destination File"}));
}

TEST_F(Converters, CommaToFixedEndsAtTheFirstFailure) {
    std::string spec = dir.write("spec.txt", "3,L\r\n\r\n2,Z\r\n");
    struct Case {
        std::string source;
        std::string written;
        std::uint64_t count;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a\r\n\"x\r\ny\",\r\nb,c\r\nlast\r\n", "a  \r\nx\r\n\r\n", 2, "Incompatible field count."},
        {"a\r\nb\r\n\"open\r\nnever closed", "a  \r\nb  \r\n", 2, std::string(text::kOpenQuotedField)},
        {"a\r\n", "a  \r\n", 1, ""},
    };
    for (const auto& c : cases) {
        std::string dst = dir.path("dst.txt");
        std::filesystem::remove(dst);
        host.asked.clear();
        host.busy_changes.clear();
        CommaToFixedJob job(spec);
        auto r = run_job(host, {dir.write("src.csv", c.source), dst}, comma_to_fixed_policy(), job);
        EXPECT_EQ(read_file(dst), c.written) << c.source;
        EXPECT_EQ(r.count, c.count) << c.source;
        EXPECT_EQ(r.outcome, c.message.empty() ? Outcome::Completed : Outcome::Failed);
        EXPECT_EQ(host.texts(), c.message.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.message});
        // The wait pointer shows once for the whole loop.
        EXPECT_EQ(host.busy_changes, (std::vector<bool>{true, false}));
    }
}

TEST_F(Converters, StopKeepsWhatWasWritten) {
    std::string src = dir.write("src.txt", "aa\r\nbb\r\ncc\r\n");
    std::string dst = dir.path("dst.txt");
    FixedToCommaJob job(dir.write("spec.txt", "1,1,N"));
    host.on_yield = [](ScriptedHost& h) { h.stop = StopState::Requested; };
    host.answers = {Button::No, Button::Yes};
    auto r = run_job(host, {src, dst}, fixed_to_comma_policy(), job);
    EXPECT_EQ(r.outcome, Outcome::Stopped);
    EXPECT_EQ(read_file(dst), "a\r\nb\r\n");
}

// Fields that are not views into the record they come with are copied byte by
// byte: the kernel's block reads stay inside the record (the sanitizer run shows
// any read past a field's own buffer).
TEST(CommaToFixed, FieldsOutsideTheirRecordAreReadOnlyToTheirEnd) {
    const FieldTable t = table_of(SpecLayout::CommaToFixed, {"20,L", "3,R"});
    for (std::string_view record : {std::string_view("unrelated"), std::string_view()}) {
        // Two buffers of their exact sizes, far from the record.
        auto first = std::make_unique<char[]>(5);
        auto second = std::make_unique<char[]>(2);
        std::memcpy(first.get(), "hello", 5);
        std::memcpy(second.get(), "ab", 2);
        const std::vector<Field> fields{{std::string_view(first.get(), 5), true}, {std::string_view(second.get(), 2), false}};
        RecordWriter out = RecordWriter::to_memory();
        ASSERT_TRUE(write_comma_as_fixed({record, fields}, t, out));
        EXPECT_EQ(out.memory(), "hello                ab\r\n");
    }
}

// The command line converts the lines lying whole in the source's buffer in
// passes; across buffers and passes, by either line-end rule, in bytes and in
// UTF-8 characters (sequences cut at random among them), with fields past
// the line's end, widths too wide for a pass, lines longer than a pass and
// records that cannot be converted, the run of each of the three converters
// is the window's, record for record.
TEST(FixedToComma, RunsOfLinesGiveTheWindowsRunAsTheOtherConvertersDo) {
    std::mt19937 rng(71);
    const std::string text = testing::random_lines(rng, 300'000, "ab   7\xC3\xA9\xE2\x82\xAC\r\n");
    TempDir dir;
    // Comma-delimited lines of up to 80 bytes, with quoted fields going on to
    // later lines; a table of 40 fields takes them all, one of two fields
    // fails a record early on, which ends the run.
    const std::string comma_text =
        testing::random_lines(rng, 300'000, "ab   ,\"7\xC3\xA9\r\n", std::size_t(-1));
    // Widths of up to 32 take a path of their own.
    std::string forty, wide;
    for (int i = 0; i < 8; ++i) {
        forty += "4,L\r\n3,Z\r\n9,R\r\n12,L\r\n" + std::string(i == 7 ? "1,L" : "1,L\r\n");
        wide += "40,L\r\n3,Z\r\n33,R\r\n32,Z\r\n" + std::string(i == 7 ? "1,L" : "1,L\r\n");
    }
    const std::string to_fixed[] = {dir.write("to_fixed.txt", forty), dir.write("wide_fixed.txt", wide),
                                    dir.write("narrow_fixed.txt", "3,L\r\n5,R")};
    // Tables whose cuts are all short take lines that hold every cut by a
    // path of their own: ASCII lines of up to 80 bytes are on both sides of it.
    const std::string ascii = testing::random_lines(rng, 300'000, "ab   7\"", 1000, 70'000);
    const std::pair<std::string, std::string> to_comma[] = {
        {dir.write("to_comma.txt", "1,3\r\n2,10,N\r\n5,200\r\n60,5\r\n300,5,N"), text},
        {dir.write("short_comma.txt", "1,3\r\n2,10,N\r\n9,32\r\n20,16,N\r\n33,1"), ascii}};
    // A width too wide for any pass, on a source short enough for its records.
    const std::pair<std::string, std::string> restructure[] = {
        {dir.write("narrow.txt", "5,R|2,10\r\n3,Z|1,3\r\n40,L|5,200\r\n2,L|300,5"), text},
        {dir.write("short.txt", "5,R|2,10\r\n3,Z|1,3\r\n40,L|9,32\r\n2,L|33,1\r\n1,R|20,16"), ascii},
        {dir.write("wide.txt", "70000,L|1,5\r\n3,R|4,2"), text.substr(0, 400)}};
    const TextChoice choices[] = {{EncodingChoice::Western, LineEndsChoice::Automatic},
                                  {EncodingChoice::Western, LineEndsChoice::LF},
                                  {EncodingChoice::Utf8, LineEndsChoice::Automatic},
                                  {EncodingChoice::Utf8, LineEndsChoice::LF}};
    for (const TextChoice& choice : choices) {
        testing::BothWays r;
        for (const auto& [spec, source] : to_comma) {
            r = testing::run_both_ways(
                [&](JobHost& host, const JobFiles& files) {
                    FixedToCommaJob job(spec);
                    return run_job(host, files, fixed_to_comma_policy(), job);
                },
                source, choice);
            EXPECT_EQ(r.result[0].outcome, Outcome::Completed) << spec;
            EXPECT_TRUE(testing::same_both_ways(r)) << spec;
        }
        for (const std::string& spec : to_fixed) {
            r = testing::run_both_ways(
                [&](JobHost& host, const JobFiles& files) {
                    CommaToFixedJob job(spec);
                    return run_job(host, files, comma_to_fixed_policy(), job);
                },
                comma_text, choice);
            EXPECT_TRUE(testing::same_both_ways(r)) << spec;
        }
        for (const auto& [spec, source] : restructure) {
            r = testing::run_both_ways(
                [&](JobHost& host, const JobFiles& files) {
                    RestructureJob job(spec);
                    return run_job(host, files, restructure_policy(), job);
                },
                source, choice);
            EXPECT_EQ(r.result[0].outcome, Outcome::Completed) << spec;
            EXPECT_TRUE(testing::same_both_ways(r)) << spec;
        }
    }
}

} // namespace
} // namespace tabrino
