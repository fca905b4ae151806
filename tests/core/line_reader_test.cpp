#include <gtest/gtest.h>

#include <random>

#include "core/line_reader.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::TempDir;

// The next line as a run takes it: from the buffer while one lies whole there
// (when `buffered`), by next_line() otherwise.
bool next_line(LineReader& r, std::string_view& line, bool buffered) {
    if (r.at_end())
        return false;
    return (buffered && r.next_buffered_line(line)) || r.next_line(line);
}

// Reads through a real file with tiny buffers too, so that line ends and CR LF
// pairs falling on buffer edges are exercised.
std::vector<std::string> lines_of(std::string_view text, std::size_t buffer, bool buffered = false) {
    TempDir dir;
    std::string err;
    LineReader r(*open_for_reading(dir.write("src", text), err), buffer);
    std::vector<std::string> out;
    std::string_view line;
    while (next_line(r, line, buffered))
        out.emplace_back(line);
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(r.position(), text.size());
    return out;
}

struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

TEST(LineReader, FollowsTheCarriageReturnRule) {
    const std::vector<LineCase> cases = {
        {"empty file has no lines", "", {}},
        {"CR LF ends a line", "a\r\nb\r\n", {"a", "b"}},
        {"last line without a line end", "a\r\nb", {"a", "b"}},
        {"lone CR ends a line", "a\rb\r", {"a", "b"}},
        {"lone LF stays in the line", "a\nb\r\nc", {"a\nb", "c"}},
        {"LF at the start is data", "\nx", {"\nx"}},
        {"only one LF after CR is skipped", "a\r\n\nb", {"a", "\nb"}},
        {"empty lines count", "\r\n\r\n", {"", ""}},
        {"single CR is one empty line", "\r", {""}},
        {"NUL and 8-bit bytes pass", std::string("a\0\xff\r\n", 5), {std::string("a\0\xff", 3)}},
    };
    for (const auto& c : cases)
        for (std::size_t buffer : {16u, 17u, 256u * 1024u})
            for (bool buffered : {false, true})
                EXPECT_EQ(lines_of(c.text, buffer, buffered), c.lines)
                    << c.name << " (buffer " << buffer << (buffered ? ", lines whole in the buffer" : "") << ")";
}

TEST(LineReader, LineLongerThanTheBufferComesWhole) {
    std::string longLine(100000, 'x');
    longLine[5000] = '\n';
    auto lines = lines_of(longLine + "\r\nend", 64);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], "end");
}

// A large file is read ahead on a second thread, the buffers changing places:
// lines that straddle them, longer than the room kept for a line begun, or longer
// than a buffer, come as they do from memory, by either line-end rule; so do
// they, and their line ends, when those lying whole in the buffer are taken
// from it.
TEST(LineReader, ReadingAheadGivesTheSameLines) {
    std::mt19937 rng(7);
    std::string text;
    while (text.size() < 6'000'000) {
        const std::size_t pick = rng() % 100;
        const std::size_t len = pick < 2 ? 70'000 + rng() % 600'000 : rng() % 120;
        text.append(len, static_cast<char>('a' + rng() % 26));
        static const char* const kEnds[] = {"\r\n", "\r\n", "\n", "\r"};
        text += kEnds[rng() % 4];
    }
    TempDir dir;
    const std::string path = dir.write("big", text);
    for (LineEnds ends : {LineEnds::CR, LineEnds::LF}) {
        const TextFormat format{Encoding::Western, ends, false};
        auto read_all = [&](LineReader r, bool buffered = false) {
            r.use_format(format);
            std::vector<std::string> out;
            std::string_view line;
            while (next_line(r, line, buffered))
                out.emplace_back(std::string(line).append(r.line_end()));
            EXPECT_EQ(r.position(), text.size());
            EXPECT_TRUE(r.error().empty()) << r.error();
            return out;
        };
        std::string err;
        const auto from_file = read_all(LineReader(*open_for_reading(path, err)));
        const auto from_memory = read_all(LineReader::from_text(text));
        const auto buffered = read_all(LineReader(*open_for_reading(path, err)), true);
        ASSERT_EQ(from_file.size(), from_memory.size());
        EXPECT_TRUE(from_file == from_memory);
        EXPECT_TRUE(buffered == from_memory);
    }
}

// A large UTF-16 file whose text is detected from its start (as standard input
// is): every buffer after the first is decoded too, none read ahead raw.
TEST(LineReader, DetectedUtf16IsDecodedToTheEndOfALargeFile) {
    std::string utf8, utf16 = "\xff\xfe";
    for (int i = 0; utf8.size() < 700'000; ++i) {
        const std::string line = "line " + std::to_string(i) + " of some text\r\n";
        utf8 += line;
        for (char c : line) {
            utf16.push_back(c);
            utf16.push_back('\0');
        }
    }
    TempDir dir;
    std::string err;
    LineReader r(*open_for_reading(dir.write("utf16", utf16), err));
    ASSERT_TRUE(r.detect().utf16());
    std::string read;
    std::string_view line;
    while (r.next_line(line))
        read.append(line).append("\r\n");
    EXPECT_TRUE(read == utf8) << read.size() << " of " << utf8.size() << " bytes";
}

TEST(LineReader, CarriageReturnAtBufferEdgeSkipsTheFollowingLineFeed) {
    // 15 bytes + CR fill a 16-byte buffer exactly; the LF arrives with the next read.
    std::string text = std::string(15, 'a') + "\r\nb";
    for (bool buffered : {false, true})
        EXPECT_EQ(lines_of(text, 16, buffered), (std::vector<std::string>{std::string(15, 'a'), "b"}));
}

TEST(LineReader, BytesIgnoreLineEnds) {
    LineReader r = LineReader::from_text("AB\r\nCD\r\n");
    std::vector<std::string> got;
    std::string_view bytes;
    while (r.next_bytes(3, bytes))
        got.emplace_back(bytes);
    EXPECT_EQ(got, (std::vector<std::string>{"AB\r", "\nCD", "\r\n"}));
}

} // namespace
} // namespace tabrino
