#include <gtest/gtest.h>

#include <array>
#include <random>

#include "methods/delimited/tab_to_comma.h"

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

} // namespace
} // namespace tabrino
