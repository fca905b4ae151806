#include <gtest/gtest.h>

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

} // namespace
} // namespace tabrino
