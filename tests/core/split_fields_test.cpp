#include <gtest/gtest.h>

#include "core/split_fields.h"

#include <random>

namespace tabrino {
namespace {

// A field written as its text with a leading * when quoted.
std::vector<std::string> show(const std::vector<Field>& fields) {
    std::vector<std::string> out;
    for (const Field& f : fields)
        out.push_back((f.quoted ? "*" : "") + std::string(f.text));
    return out;
}

// Uses the same marks as the list above. An unquoted field that starts with * would look like a
// quoted one, so the sources in these tests must not hold one.
std::vector<std::string> show(const FieldIndex& fields) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out.push_back((fields.quoted(i) ? "*" : "") + std::string(fields.text(i)));
    return out;
}

// The compact index of the same source gives the same fields.
std::vector<std::string> show_index(const std::string& source, const SplitOptions& options = {}) {
    LineReader reader = LineReader::from_text(source);
    std::string_view line;
    // An empty source has no line at all; it is split as an empty line, which gives no fields.
    if (!reader.next_line(line))
        line = {};
    FieldSplitter splitter;
    FieldIndex index;
    if (splitter.split(line, reader, index, options) != SplitResult::Ok)
        return {"open"};
    // The index and the splitter must name the same record text, also when the record was joined
    // from several lines.
    EXPECT_EQ(index.record(), splitter.record());
    return show(index);
}

struct SplitCase {
    std::string source; // the whole source; the first line is split
    std::vector<std::string> fields;
    std::string rest;   // what the source holds after the record
};

TEST(SplitFields, FollowsTheSplittingRule) {
    // A quoted field ends only at a quote followed by a comma, or at a quote that ends the text;
    // other quotes are data, and doubled quotes stay doubled. A quote after a blank does not open
    // a quoted field. A comma at the very end adds no empty field: a,b, gives two fields and a
    // lone comma gives one.
    const std::vector<SplitCase> cases = {
        {"a,b,c", {"a", "b", "c"}, ""},
        {"\"a\",\"b\",\"c\"", {"*a", "*b", "*c"}, ""},
        {"\"a,b\",c", {"*a,b", "c"}, ""},
        {"\"a\"\"b\",c", {"*a\"\"b", "c"}, ""},
        {"\"a\",b\",c", {"*a", "b\"", "c"}, ""},
        {" \"a\",b", {" \"a\"", "b"}, ""},
        {"a,,b", {"a", "", "b"}, ""},
        {",a", {"", "a"}, ""},
        {"a,b,", {"a", "b"}, ""},
        {",", {""}, ""},
        {",,", {"", ""}, ""},
        {"\"\",x", {"*", "x"}, ""},
        {"\"\"", {"*"}, ""},
        {"", {}, ""},
        {"\"ab\"cd,e\r\nf\"", {"*ab\"cd,e\r\nf"}, ""},
        {"x,\"\r\ny\"", {"x", "*\r\ny"}, ""},
        {"x,\"first part\r\nsecond part\",y\r\nnext", {"x", "*first part\r\nsecond part", "y"}, "next"},
        {"\"one\r\ntwo\r\nthree\",z\r\nafter", {"*one\r\ntwo\r\nthree", "z"}, "after"},
        {std::string("\"a\0b\xe9\",c", 8), {std::string("*a\0b\xe9", 5), "c"}, ""},
    };
    // One splitter and one list serve all rows, so anything left over from the row before would
    // show up in the next.
    FieldSplitter splitter;
    std::vector<Field> fields;
    for (const auto& c : cases) {
        LineReader source = LineReader::from_text(c.source);
        std::string_view line;
        if (!source.next_line(line))
            line = {};
        ASSERT_EQ(splitter.split(line, source, fields), SplitResult::Ok) << c.source;
        EXPECT_EQ(show(fields), c.fields) << c.source;
        EXPECT_EQ(show_index(c.source), c.fields) << c.source;
        std::string rest;
        std::string_view more;
        // The lines left are joined without their line ends, which is why the expected rest is
        // plain text such as next.
        while (source.next_line(more))
            rest += std::string(more);
        EXPECT_EQ(rest, c.rest) << c.source;
    }
}

// A field's end is looked for a word at a time over its first 64 bytes and with
// memchr beyond: a closing quote, a comma or a quote-comma pair at every
// position around those edges.
TEST(SplitFields, FieldsEndAnywhereAroundTheEdgesOfScannedBlocks) {
    FieldSplitter splitter;
    std::vector<Field> fields;
    // The mark that ends the first field lies at index at: the closing quote in quoted, the comma
    // in plain. In doubled a pair of quotes starts there and the closing quote follows at at + 2.
    // With at = 1 the quoted field is empty.
    for (std::size_t at = 1; at < 200; ++at) {
        const std::string quoted = "\"" + std::string(at - 1, 'q') + "\",b,\"c\"";
        const std::string plain = std::string(at, 'p') + ",b";
        const std::string doubled = "\"" + std::string(at - 1, 'd') + "\"\"\",b";
        const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
            {quoted, {"*" + std::string(at - 1, 'q'), "b", "*c"}},
            {plain, {std::string(at, 'p'), "b"}},
            {doubled, {"*" + std::string(at - 1, 'd') + "\"\"", "b"}},
        };
        for (const auto& [line, expected] : cases) {
            // Each line holds its whole record, so the reader is empty: a splitter that missed the
            // closing quote and read on would fail with OpenQuotedField.
            LineReader none = LineReader::from_text({});
            ASSERT_EQ(splitter.split(line, none, fields), SplitResult::Ok) << line;
            EXPECT_EQ(show(fields), expected) << line;
            EXPECT_EQ(show_index(line), expected) << line;
        }
    }
}

TEST(SplitFields, FailsWhenTheSourceEndsInsideAQuotedField) {
    // In the last two sources the opening quote is also the last character; it must not be taken
    // as its own closing quote.
    for (std::string source : {"x,\"open", "\"a\r\nb", "x,\"", "\""}) {
        LineReader reader = LineReader::from_text(source);
        std::string_view line;
        ASSERT_TRUE(reader.next_line(line));
        FieldSplitter splitter;
        std::vector<Field> fields;
        EXPECT_EQ(splitter.split(line, reader, fields), SplitResult::OpenQuotedField) << source;
    }
}

TEST(SplitFields, BlankRestCanEndTheRecord) {
    LineReader reader = LineReader::from_text("\"a\r\nb\",c,   ");
    std::string_view line;
    ASSERT_TRUE(reader.next_line(line));
    FieldSplitter splitter;
    std::vector<Field> fields;
    SplitOptions options;
    // Three blanks are left after c. With this option they end the record; without it they would
    // be a third field. The first field crosses a line end, so the option is tried on a joined
    // record.
    options.blank_rest_ends = true;
    ASSERT_EQ(splitter.split(line, reader, fields, options), SplitResult::Ok);
    EXPECT_EQ(show(fields), (std::vector<std::string>{"*a\r\nb", "c"}));
}

// The splitting rule written as plainly as it reads, one search per field, to
// hold the splitter's faster scanning to it.
std::vector<std::string> plain_split(const std::string& source, std::string& rest,
                                     bool blank_rest_ends, int& passes) {
    // Besides the fields this gives the text after the record in rest, and in passes the number of
    // turns that looked for a field, those that only joined another line included.
    std::vector<std::string> out;
    passes = 0;
    // Only a CR ends a line; an LF without a CR before it stays in the text as data.
    std::size_t end = source.find('\r');
    std::string text = source.substr(0, end);
    std::size_t next = end == std::string::npos ? source.size() : end + 1;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Tested before the pass is counted, so a blank rest that ends the record costs no pass.
        if (blank_rest_ends && text.find_first_not_of(' ', pos) == std::string::npos)
            break;
        ++passes;
        if (text[pos] == '"') {
            // The quote-comma pair is looked for first. Only when there is none may a quote at the
            // end of the text close the field, and the size test keeps the opening quote from
            // closing itself.
            std::size_t pair = text.find("\",", pos + 1);
            if (pair != std::string::npos) {
                out.push_back("*" + text.substr(pos + 1, pair - pos - 1));
                pos = pair + 2;
            } else if (text.size() > pos + 1 && text.back() == '"') {
                out.push_back("*" + text.substr(pos + 1, text.size() - pos - 2));
                pos = text.size();
            } else {
                // The record goes on. At most one LF after the CR is skipped, the next line is
                // joined with CR LF, and pos stays at the opening quote so that the next pass
                // searches the longer text. For "a, a line end, then b",c this makes three passes:
                // one that joins and one for each field.
                if (next < source.size() && source[next] == '\n')
                    ++next;
                // Nothing is left to join, so the field stays open. This return leaves rest as the
                // caller had it.
                if (next >= source.size())
                    return {"open"};
                std::size_t cr = source.find('\r', next);
                std::size_t stop = cr == std::string::npos ? source.size() : cr;
                text += "\r\n" + source.substr(next, stop - next);
                next = cr == std::string::npos ? source.size() : cr + 1;
            }
        } else {
            std::size_t comma = text.find(',', pos);
            std::size_t stop = comma == std::string::npos ? text.size() : comma;
            out.push_back(text.substr(pos, stop - pos));
            pos = comma == std::string::npos ? text.size() : comma + 1;
        }
    }
    // The LF after the record's last CR belongs to that line end and must not show up in the rest.
    if (next < source.size() && source[next] == '\n')
        ++next;
    rest = source.substr(next);
    return out;
}

struct CountingHook final : SplitPassHook {
    int before = 0;
    int after = 0;
    // The increment comes first, so the result is true from the first call on.
    bool before_pass() override { return ++before > 0; }
    void after_pass() override { ++after; }
};

// The walk from bit maps at the edges of its two words: a quote before a
// comma across the words, quotes and commas at the line's last bytes and
// just past it (where the bytes after the line look like more pairs).
TEST(SplitFields, MappedWalkAgreesAtItsWordEdges) {
    auto fields = [](std::string_view line, auto&& walk) {
        std::string got;
        const bool whole = walk(line, [&got](std::string_view text, std::size_t raw_end, bool quoted) {
            got += (quoted ? "*" : "") + std::string(text) + "@" + std::to_string(raw_end) + "|";
        });
        return got + (whole ? "whole" : "left");
    };
    for (std::size_t n = 1; n <= FieldSplitter::kMappedLine; ++n) {
        for (std::size_t q = n >= 4 ? n - 4 : 0; q < n + 2; ++q) {
            for (const char first : {'"', 'x', ','}) {
                std::string source(n, 'x');
                source[0] = first;
                for (std::size_t at : {q, 62 + q % 4, n / 2})
                    if (at < n)
                        source[at] = '"';
                if (q + 1 < n)
                    source[q + 1] = ',';
                while (source.size() < n + FieldSplitter::kMappedLine)
                    source += "\",";
                const std::string_view line(source.data(), n);
                auto mapped = [](std::string_view l, auto&& f) { return FieldSplitter::walk_mapped_line(l, f); };
                auto checked = [](std::string_view l, auto&& f) { return FieldSplitter::walk_line<false>(l, f); };
                EXPECT_EQ(fields(line, mapped), fields(line, checked)) << line;
            }
        }
    }
}

TEST(SplitFields, AgreesWithThePlainRuleOnRandomRecords) {
    // Short, long and very long fields, so that lines of ordinary length and
    // lines too long for the bit maps both meet every case.
    static const std::string kPieces[] = {"a", "bc", "\"", ",", "\",", "\r\n", " ", "   ",
                                          "long field text of some forty bytes here", "\"\"",
                                          std::string(1500, 'w')};
    std::mt19937 rng(31);
    FieldSplitter splitter;
    std::vector<Field> fields;
    for (int i = 0; i < 6000; ++i) {
        std::string source;
        for (std::size_t k = rng() % 14; k > 0; --k) {
            std::size_t piece = rng() % std::size(kPieces);
            if (piece + 1 == std::size(kPieces) && rng() % 4 != 0)
                piece = 0; // keep most records short
            source += kPieces[piece];
        }
        const bool blank_rest_ends = rng() % 2 == 0;
        std::string rest;
        int passes = 0;
        std::vector<std::string> expected = plain_split(source, rest, blank_rest_ends, passes);
        LineReader reader = LineReader::from_text(source);
        std::string_view line;
        if (!reader.next_line(line))
            continue;
        CountingHook hook;
        SplitOptions options;
        options.blank_rest_ends = blank_rest_ends;
        options.hook = &hook;
        SplitResult r = splitter.split(line, reader, fields, options);
        SplitOptions plain_options;
        plain_options.blank_rest_ends = blank_rest_ends;
        EXPECT_EQ(show_index(source, plain_options), expected) << source;
        // Without a hook the splitter takes its tight loop where it can.
        {
            LineReader again = LineReader::from_text(source);
            std::string_view first;
            ASSERT_TRUE(again.next_line(first));
            FieldSplitter plain;
            std::vector<Field> plain_fields;
            if (plain.split(first, again, plain_fields, plain_options) == SplitResult::Ok)
                EXPECT_EQ(show(plain_fields), expected) << source;
            else
                EXPECT_EQ(expected, std::vector<std::string>{"open"}) << source;
        }
        // A line that holds its record gives the same fields in one pass; only
        // a record that goes on past its line, or a very long line, is left over.
        if (!blank_rest_ends) {
            FieldSplitter one;
            FieldIndex index;
            if (one.split_line(line, index)) {
                EXPECT_EQ(show(index), expected) << source;
            } else if (line.size() <= FieldSplitter::kShortLine) {
                EXPECT_TRUE(r != SplitResult::Ok || splitter.record().size() > line.size()) << source;
            }
            // Searched in blocks that read past the line's end, into bytes that
            // look like more fields and pairs, the walk finds the same fields
            // and leaves the same lines.
            std::string padded(line);
            for (std::size_t k = LineBlocks::kReadPast + rng() % 24; k > 0; --k)
                padded += ",\"a\r"[rng() % 4];
            const std::string_view same(padded.data(), line.size());
            auto walk = [&](auto... readable) {
                std::vector<std::string> got;
                const bool whole = FieldSplitter::for_each_field_of_line(
                    same, readable..., [&](std::string_view text, std::size_t raw_end, bool quoted) {
                        got.push_back((quoted ? "*" : "") + std::string(text) + "@" + std::to_string(raw_end));
                    });
                got.push_back(whole ? "whole" : "left");
                return got;
            };
            EXPECT_EQ(walk(padded.data() + padded.size()), walk()) << source;
            // From bit maps of the line, with the same bytes after it up to
            // the 128 the maps read: the same again.
            if (line.size() <= FieldSplitter::kMappedLine) {
                std::string mapped = padded;
                while (mapped.size() < FieldSplitter::kMappedLine)
                    mapped += ",\"a\r"[rng() % 4];
                std::vector<std::string> got;
                auto take = [&](std::string_view text, std::size_t raw_end, bool quoted) {
                    got.push_back((quoted ? "*" : "") + std::string(text) + "@" + std::to_string(raw_end));
                };
                const bool whole = FieldSplitter::walk_mapped_line(std::string_view(mapped.data(), line.size()), take);
                got.push_back(whole ? "whole" : "left");
                EXPECT_EQ(got, walk()) << source;
            }
        }
        if (expected == std::vector<std::string>{"open"}) {
            EXPECT_EQ(r, SplitResult::OpenQuotedField) << source;
            continue;
        }
        ASSERT_EQ(r, SplitResult::Ok) << source;
        EXPECT_EQ(show(fields), expected) << source;
        EXPECT_EQ(hook.before, passes) << source;
        EXPECT_EQ(hook.after, passes) << source;
        LineReader expected_rest = LineReader::from_text(rest);
        for (std::string_view more, want; expected_rest.next_line(want);) {
            ASSERT_TRUE(reader.next_line(more)) << source;
            EXPECT_EQ(more, want) << source;
        }
        EXPECT_TRUE(reader.at_end()) << source;
    }
}

} // namespace
} // namespace tabrino
