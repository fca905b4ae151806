#include <gtest/gtest.h>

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

// The rule as written, piece by piece, to check the word-at-a-time copy on
// lines of every length with tabs at every position.
std::string reference(std::string_view rest) {
    std::string out;
    while (!rest.empty()) {
        std::size_t tab = rest.find('\t');
        std::string_view piece = rest.substr(0, tab);
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
        out += ",\"" + std::string(piece) + "\"";
    }
    return out.empty() ? out : out.substr(1);
}

TEST(TabToComma, MatchesTheRuleOnRandomLines) {
    std::mt19937 rng(7);
    const char alphabet[] = {'\t', '\t', 'a', 'b', ' ', '"', ',', '\0', '\xff', '\n'};
    for (int i = 0; i < 2000; ++i) {
        std::string line(rng() % 40, 'x');
        for (char& c : line)
            c = alphabet[rng() % sizeof alphabet];
        RecordWriter out = RecordWriter::to_memory();
        write_tab_as_comma(line, out);
        ASSERT_EQ(out.memory(), reference(line) + "\r\n");
    }
}

} // namespace
} // namespace tabrino
