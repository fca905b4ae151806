/*
 * Checks the three fixed-width converters against expected records at three levels. Tables of
 * hand-written lines come first, each line turned into one record in memory. Next, 2000 random
 * lines per converter are compared with a slow model that splits the line into a list of
 * characters and cuts, trims and pads over that list. Last, whole files go through run_job, where
 * the source's encoding and the chosen text setting decide whether positions count characters or
 * bytes. The random text comes from a fixed seed, so a failing round number leads back to the same
 * line.
 */
#include <gtest/gtest.h>

#include "support/split_line.h"

#include <algorithm>
#include <array>
#include <random>

#include "core/text_format.h"
#include "methods/fixed/fixed_jobs.h"
#include "methods/fixed/fixed_test_cases.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

// The fixed-width converters on UTF-8 text: positions, lengths and widths count
// characters.
namespace tabrino {
namespace {

using testing::split_line;

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

using testing::LineCase;
using testing::table_of;

TEST(FixedToCommaUtf8, CutsWholeCharacters) {
    // Specs here read start, length and an optional N for a value without quotes. In the first row
    // characters 1 to 4 are "café"; field two asks for characters 5 to 8 of a seven-character
    // line, gets " 12" and trims it to 12. A field that starts past the end, such as 4,2 on "aé",
    // still yields an empty quoted value, so the number of columns stays the same.
    const std::vector<LineCase> cases = {
        // A field that ends right after é, and the next one after it.
        {{"1,4", "5,4,N"}, "café 12", "\"café\",12"},
        // Four bytes would end inside é.
        {{"1,4"}, "caféX", "\"café\""},
        {{"5,3"}, "ééé abc", "\"abc\""},
        {{"2,1", "1,1", "3,2"}, "€😀ñx", "\"😀\",\"€\",\"ñx\""},
        {{"1,2", "3,5,N"}, "ñ  ü ", "\"ñ\",ü"},
        {{"4,2"}, "aé", "\"\""},
        // Bytes that are not UTF-8 count one each and pass through.
        {{"1,2", "3,1"}, "\xe9t\xe9", "\"\xe9t\",\"\xe9\""},
        {{"3,1", "4,1"}, "ab\xe2\x82", "\"\xe2\",\"\x82\""},
        {{"2,2"}, "a\xc3\xa9\xa9z", "\"\xc3\xa9\xa9\""},
        // An overlong form and an encoded surrogate are bytes, not characters.
        {{"1,1", "2,1", "3,3"}, "\xc0\xaf\xed\xa0\x80", "\"\xc0\",\"\xaf\",\"\xed\xa0\x80\""},
        // Plain ASCII as the byte rule has it.
        {{"1,5", "6,3,N"}, "Smith 42", "\"Smith\",42"},
    };
    for (const auto& c : cases) {
        RecordWriter out = RecordWriter::to_memory();
        write_fixed_as_comma_utf8(c.line, table_of(SpecLayout::FixedToComma, c.spec), out);
        EXPECT_EQ(out.memory(), c.record + "\r\n") << c.line;
    }
}

TEST(RestructureUtf8, PadsToTheWidthInCharacters) {
    // The part before the bar is width and fill, the part after it start and length. In the row
    // with "x ü ", field 2,3 takes " ü ", trims it to one character and pads it with two spaces to
    // width 3. Field 9,1 lies past the end, so its empty value becomes two zeros.
    const std::vector<LineCase> cases = {
        {{"4,L|1,2"}, "éa", "éa  "},
        {{"4,R|1,2"}, "éa", "  éa"},
        {{"3,Z|1,3"}, "ñ", "00ñ"},
        {{"5,R|3,3", "2,L|1,1"}, "ab€cd", "  €cda "},
        // Never cut: the value is placed whole.
        {{"2,L|1,5", "1,L|6,1"}, "ééééé!", "ééééé!"},
        {{"3,L|2,3", "2,Z|9,1"}, "x ü ", "ü  00"},
        {{"3,R|1,2"}, "\xff\xfe", " \xff\xfe"},
    };
    for (const auto& c : cases) {
        RecordWriter out = RecordWriter::to_memory();
        write_restructured_utf8(c.line, table_of(SpecLayout::Restructuring, c.spec), out);
        EXPECT_EQ(out.memory(), c.record + "\r\n") << c.line;
    }
}

TEST(CommaToFixedUtf8, FitsCharactersIntoTheWidth) {
    // Unlike restructuring, this direction cuts a value that is longer than its width: "ñandú" at
    // width 3 keeps "ñan". Padding looks at characters and not at the meaning of the value, so Z
    // puts its zero ahead of the minus sign and "-1" at width 3 becomes "0-1".
    const std::vector<LineCase> cases = {
        {{"3,L"}, "é", "é  "},
        {{"3,R"}, "é", "  é"},
        {{"3,Z"}, "é", "00é"},
        // Cut after the second character, not the second byte.
        {{"2,L"}, "éé€x", "éé"},
        {{"1,R"}, "é", "é"},
        {{"3,L", "2,R"}, "\"ñandú\",ü", "ñan ü"},
        {{"4,L", "1,L"}, "😀,€", "😀   €"},
        {{"2,L"}, "\xe9\xe9\xe9", "\xe9\xe9"},
        {{"3,Z", "2,L"}, "-1,ab", "0-1ab"},
    };
    for (const auto& c : cases) {
        const FieldTable t = table_of(SpecLayout::CommaToFixed, c.spec);
        RecordWriter direct = RecordWriter::to_memory();
        // The conversion has two entry points: this one takes the raw line, the one below takes
        // fields that split_line has already found. Both must give the same record, so a change to
        // one has to be carried over to the other.
        EXPECT_TRUE(write_comma_line_as_fixed_utf8(c.line, t, direct)) << c.line;
        EXPECT_EQ(direct.memory(), c.record + "\r\n") << c.line;
        std::vector<Field> fields;
        ASSERT_EQ(split_line(c.line, fields), SplitResult::Ok);
        RecordWriter out = RecordWriter::to_memory();
        EXPECT_TRUE(write_comma_as_fixed_utf8({c.line, fields}, t, out));
        EXPECT_EQ(out.memory(), c.record + "\r\n") << c.line;
    }
}

// The three rules written out plainly over a list of characters, each a valid
// sequence or a single byte.
std::vector<std::string> characters(std::string_view s) {
    // The loop ends because utf8_char_size gives at least 1 for whatever stands at p. The bytes
    // e9, t, e9 become three entries of one byte each, while "é" becomes one entry of two bytes.
    std::vector<std::string> out;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        std::size_t n = utf8_char_size(p, end);
        out.emplace_back(p, n);
        p += n;
    }
    return out;
}

std::string joined(const std::vector<std::string>& chars, std::size_t from, std::size_t count) {
    std::string s;
    // Comparing i - from with count cannot wrap, since i starts at from. A from at or past the end
    // gives an empty string.
    for (std::size_t i = from; i < chars.size() && i - from < count; ++i)
        s += chars[i];
    return s;
}

// The value of a line's characters and its length in characters.
std::pair<std::string, std::size_t> plain_cut_trim(const std::vector<std::string>& chars, const SpecField& f) {
    // Starts count from 1, so a start of 0 would wrap around; the callers draw starts from 1
    // upwards. Both ends are clamped to the line. For "ñ  ü " with start 3 and length 5, b is 2
    // and e is 5 rather than 7; trimming then moves them to 3 and 4, which leaves "ü" with a count
    // of 1.
    std::size_t b = std::min(f.start - 1, chars.size());
    std::size_t e = std::min(b + f.length, chars.size());
    // Just the space is trimmed, so a tab at either end of a field stays. The b < e test stops a
    // blank field at an empty value instead of running into the next field.
    while (b < e && chars[b] == " ")
        ++b;
    while (e > b && chars[e - 1] == " ")
        --e;
    return {joined(chars, b, e - b), e - b};
}

std::string plain_placed(const std::string& value, std::size_t chars, std::size_t width, Fill fill) {
    // The widths are compared before they are subtracted because the types are unsigned: a value
    // of 5 characters in a width of 2 would otherwise ask for a gigantic pad. Such a value gets no
    // pad and is returned whole.
    std::string pad(width > chars ? width - chars : 0, fill == Fill::Zero ? '0' : ' ');
    return fill == Fill::Left ? value + pad : pad + value;
}

struct RandomText {
    std::mt19937 rng{2024};
    // n must not be 0, as it is the divisor. Results run from 0 to n - 1.
    std::size_t below(std::size_t n) { return rng() % n; }
    // Pieces that make runs of ASCII, characters of two to four bytes, bytes that
    // are not UTF-8, and sequences that the next piece may complete or break.
    std::string text(std::size_t max_pieces) {
        // The cut-off pieces matter in pairs: e2 82 followed by the piece a9 forms one valid
        // three-byte character, but followed by "ab" it counts as two single bytes. Character
        // borders therefore have to be found in the joined text, not piece by piece.
        static const std::array<std::string_view, 18> pieces = {
            " ",  "    ", "ab", "abcdefghijk", "é", "€", "😀", "\"", ",", "\t",
            "\xe9", "\xe2\x82", "\xa9", "\xf0\x9f", "9", "ñandú müller", "\xc0\xaf", "\xed\xa0\x80"};
        std::string s;
        for (std::size_t n = below(max_pieces + 1); n > 0; --n)
            s += pieces[below(pieces.size())];
        return s;
    }
    Fill fill() { return std::array{Fill::Left, Fill::Right, Fill::Zero}[below(3)]; }
};

TEST(FixedToCommaUtf8, MatchesTheRuleOnRandomLines) {
    RandomText r;
    for (int i = 0; i < 2000; ++i) {
        FieldTable t;
        // A table may have no fields at all, in which case the record is a bare CR LF. Odd rounds
        // use lengths up to 8, even rounds up to 60, and starts reach 200, so fields overlap, run
        // out of order and pass the end of the line.
        for (std::size_t n = r.below(40); n > 0; --n)
            t.fields.push_back({1 + r.below(200), 1 + r.below(i % 2 ? 8 : 60), 0, Fill::Left,
                                r.below(2) == 0, true});
        std::string line = r.text(r.below(4) == 0 ? 10 : 120);
        const std::vector<std::string> chars = characters(line);
        std::string expected;
        for (std::size_t k = 0; k < t.fields.size(); ++k) {
            const SpecField& f = t.fields[k];
            std::string v = plain_cut_trim(chars, f).first;
            // Quotes inside a value are copied as they are, not doubled, so the model puts one
            // pair around the trimmed text and nothing more.
            expected += (k == 0 ? "" : ",") + (f.numeric ? v : "\"" + v + "\"");
        }
        RecordWriter out = RecordWriter::to_memory();
        write_fixed_as_comma_utf8(line, t, out);
        ASSERT_EQ(out.memory(), expected + "\r\n") << i;
    }
}

TEST(RestructureUtf8, MatchesTheRuleOnRandomLines) {
    RandomText r;
    for (int i = 0; i < 2000; ++i) {
        FieldTable t;
        for (std::size_t n = r.below(40); n > 0; --n)
            t.fields.push_back({1 + r.below(200), 1 + r.below(i % 2 ? 8 : 60),
                                1 + r.below(i % 3 ? 20 : 300), r.fill(), false, true});
        std::string line = r.text(r.below(4) == 0 ? 10 : 120);
        const std::vector<std::string> chars = characters(line);
        std::string expected;
        for (const SpecField& f : t.fields) {
            auto [value, count] = plain_cut_trim(chars, f);
            expected += plain_placed(value, count, f.width, f.fill);
        }
        RecordWriter out = RecordWriter::to_memory();
        write_restructured_utf8(line, t, out);
        ASSERT_EQ(out.memory(), expected + "\r\n") << i;
    }
}

TEST(CommaToFixedUtf8, MatchesTheRuleOnRandomRecords) {
    RandomText r;
    for (int i = 0; i < 2000; ++i) {
        FieldTable t;
        for (std::size_t n = r.below(40); n > 0; --n)
            t.fields.push_back({0, 0, 1 + r.below(i % 3 ? 20 : 300), r.fill(), false, r.below(30) != 0});
        std::string line = r.text(r.below(4) == 0 ? 10 : 150);
        RecordWriter direct = RecordWriter::to_memory();
        const bool handled = write_comma_line_as_fixed_utf8(line, t, direct);
        std::vector<Field> fields;
        if (split_line(line, fields) != SplitResult::Ok) {
            // A line that cannot be split must also be turned down by the direct form, which does
            // its own reading.
            ASSERT_FALSE(handled) << i;
            continue;
        }
        std::string expected;
        bool fits = true;
        for (std::size_t p = 0; p < fields.size(); ++p) {
            // A record fails when it has more fields than the table or hits an undefined entry.
            // Having fewer fields is fine: the remaining entries add nothing, not even padding.
            if (p >= t.fields.size() || !t.fields[p].defined) {
                fits = false;
                break;
            }
            const SpecField& f = t.fields[p];
            const std::vector<std::string> chars = characters(fields[p].text);
            const std::size_t kept = std::min(chars.size(), f.width);
            expected += plain_placed(joined(chars, 0, kept), kept, f.width, f.fill);
        }
        RecordWriter out = RecordWriter::to_memory();
        ASSERT_EQ(write_comma_as_fixed_utf8({line, fields}, t, out), fits) << i;
        // A record that does not fit must leave no partial output, even if its first fields were
        // good.
        ASSERT_EQ(out.memory(), fits ? expected + "\r\n" : "") << i;
        ASSERT_EQ(direct.memory(), handled ? out.memory() : "") << i;
        // The direct form may decline a line, but just one that the general form rejects too.
        // Where it accepts, the check above holds its bytes to the general result.
        ASSERT_TRUE(handled || !fits) << i;
    }
}

// Whole runs: the run's text decides how positions count.
struct RunCase {
    // Used as the index into both the jobs and the policies arrays of the test, so their order has
    // to follow this numbering.
    int method; // 0 fixed2csv, 1 csv2fixed, 2 restructure
    std::string spec;
    std::string source;
    TextChoice choice;
    std::string destination;
};

TEST(FixedUtf8Runs, CountByTheSourcesText) {
    const TextChoice automatic{};
    const TextChoice western{EncodingChoice::Western, LineEndsChoice::Automatic};
    // With Western forced, "é" is the two bytes c3 and a9: field 1,4 ends after c3, and field 5,3
    // takes a9, a space and "1". The UTF-16 source is built with an explicit length of 8, since
    // its zero bytes would otherwise end the string early.
    const std::vector<RunCase> cases = {
        {0, "1,4\r\n5,3,N", "café 12\r\nñu   3\r\n", automatic, "\"café\",12\r\n\"ñu\",3\r\n"},
        // Forced Western: the bytes as the program always cut them.
        {0, "1,4\r\n5,3,N", "café 12\r\n", western, "\"caf\xc3\",\xa9 1\r\n"},
        // A Western file: one byte, one character, as before.
        {0, "1,4\r\n5,3,N", "caf\xe9 12\r\n", automatic, "\"caf\xe9\",12\r\n"},
        // LF line ends: two records.
        {1, "3,R\r\n2,L", "é,ü\nab,c\n", automatic, "  éü \r\n abc \r\n"},
        {2, "4,Z|2,2", "xñ1\r\n", automatic, "00ñ1\r\n"},
        // A mark at the start is written once, not cut as the first character.
        {0, "1,1", "\xef\xbb\xbf" "éa\r\nb\r\n", automatic, "\xef\xbb\xbf\"é\"\r\n\"b\"\r\n"},
        {2, "2,L|1,1", "\xef\xbb\xbf" "a\r\n", automatic, "\xef\xbb\xbf" "a \r\n"},
        // UTF-16: its characters, written as UTF-8 with a mark.
        {1, "2,R", std::string("\xff\xfe\xe9\x00\r\x00\n\x00", 8), automatic, "\xef\xbb\xbf é\r\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        ScriptedHost host;
        const std::string spec = dir.write("spec.txt", c.spec);
        const std::string src = dir.write("src.txt", c.source);
        const std::string dst = dir.path("dst.txt");
        // The cases share one destination path. Output left from the case before would bring up
        // the append question, and the run would no longer complete unasked.
        std::filesystem::remove(dst);
        // The jobs are made anew for each case, so nothing is carried from one run into the next.
        // They share the spec path, though its text suits just the one that is run.
        FixedToCommaJob a(spec);
        CommaToFixedJob b(spec);
        RestructureJob r(spec);
        JobMethod* jobs[] = {&a, &b, &r};
        const JobPolicy policies[] = {fixed_to_comma_policy(), comma_to_fixed_policy(),
                                      restructure_policy()};
        JobFiles files{src, dst};
        files.text = c.choice;
        auto result = run_job(host, files, policies[c.method], *jobs[c.method]);
        EXPECT_EQ(result.outcome, Outcome::Completed) << c.source;
        EXPECT_EQ(read_file(dst), c.destination) << c.source;
    }
}

} // namespace
} // namespace tabrino
