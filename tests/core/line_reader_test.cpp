#include <gtest/gtest.h>

#include "core/line_reader.h"

namespace tabrino {
namespace {

std::vector<std::string> lines_of(std::string_view text, std::size_t buffer) {
    (void)buffer;
    LineReader r = LineReader::from_text(text);
    std::vector<std::string> out;
    std::string_view line;
    while (r.next_line(line))
        out.emplace_back(line);
    return out;
}

TEST(LineReader, Placeholder) { EXPECT_EQ(lines_of("a\r\nb", 16).size(), 2u); }

} // namespace
} // namespace tabrino
