#include <gtest/gtest.h>

#include <random>

#include "core/record_writer.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::TempDir;
using testing::read_file;

// Into a regular file full buffers are written on a second thread while the next
// fills: records held and dropped, records longer than the buffer and the order
// of everything come out as written in turn.
TEST(RecordWriter, WritingBehindKeepsEveryByteInOrder) {
    TempDir dir;
    const std::string path = dir.path("out");
    std::string expected;
    std::mt19937 rng(11);
    {
        std::string err;
        RecordWriter w(*open_for_appending(path, err), 4096);
        for (std::uint64_t n = 0; expected.size() < 3'000'000; ++n) {
            const std::size_t len = rng() % 50 == 0 ? 5000 + rng() % 20000 : rng() % 200;
            const std::string text(len, static_cast<char>('a' + n % 26));
            w.hold_record(n);
            w.write_record(text);
            if (rng() % 10 == 0) {
                w.drop_held();
                continue;
            }
            w.release_hold();
            expected += text + "\r\n";
        }
        w.close();
        EXPECT_EQ(w.failures(), 0u) << w.last_error();
        EXPECT_EQ(w.written(), expected.size());
    }
    EXPECT_TRUE(read_file(path) == expected);
}

} // namespace
} // namespace tabrino
