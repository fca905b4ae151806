#include <gtest/gtest.h>

#include <string>

#include "core/text_buffer.h"

namespace tabrino {
namespace {

TEST(TextBuffer, KeepsEveryByteThroughGrowthAndEdits) {
    // Every length around the word-copy boundaries, appended until the buffer
    // has grown several times; a std::string does the same for comparison.
    std::string source;
    for (int i = 0; i < 64; ++i)
        source.push_back(static_cast<char>('A' + i % 26 + (i % 3 == 0 ? 128 : 0)));
    TextBuffer buffer;
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t n = 0; n <= source.size(); ++n) {
            buffer.append(source.data() + (n % 7), std::min(n, source.size() - n % 7));
            expected.append(source.data() + (n % 7), std::min(n, source.size() - n % 7));
            buffer.push_back('|');
            expected.push_back('|');
        }
        buffer.append(3, ' ');
        expected.append(3, ' ');
        buffer.push_back(',', '"');
        expected += ",\"";
        char* to = buffer.room(300);
        for (int i = 0; i < 300; ++i)
            *to++ = static_cast<char>('a' + i % 26);
        buffer.set_end(to);
        for (int i = 0; i < 300; ++i)
            expected.push_back(static_cast<char>('a' + i % 26));
        buffer.erase(5, 4);
        expected.erase(5, 4);
    }
    EXPECT_EQ(buffer.view(), expected);
    TextBuffer moved(std::move(buffer));
    EXPECT_EQ(moved.view(), expected);
    buffer.append("reused");
    EXPECT_EQ(buffer.view(), "reused");

    // A buffer grown past the kept size lets go of its bytes; a small one keeps them.
    buffer.discard_if_larger_than(1024);
    EXPECT_EQ(buffer.view(), "reused");
    moved.append(std::string(5000, 'x'));
    moved.discard_if_larger_than(1024);
    EXPECT_TRUE(moved.empty());
}

} // namespace
} // namespace tabrino
