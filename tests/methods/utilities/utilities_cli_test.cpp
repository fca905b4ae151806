#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_cli.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::run_cli;
using testing::TempDir;

TEST(UtilitiesCli, SplitWrapAndSubstituteWriteTheWindowsBytes) {
    TempDir dir;
    std::string src = dir.write("src.txt", "The quick brown fox jumps\r\naa,,,,b");
    struct Case {
        std::vector<std::string> args;
        std::string expected, counter;
    };
    const std::vector<Case> cases = {
        {{"split", "--length", "10"}, "The quick \r\nbrown fox \r\njumps\r\naa,\r\n,,,b\r\n", "Counter: 4\n"},
        {{"wrap", "--width", "10"}, "The quick \r\nbrown fox \r\njumps\r\naa,,,,b\r\n", "Counter: 2\n"},
        {{"substitute", "--from", ",,", "--to", ","}, "The quick brown fox jumps\r\naa,b\r\n", "Counter: 2\n"},
        {{"substitute", "--yes", "--from", "o"}, "The quick brwn fx jumps\r\naa,,,,b\r\n", "Counter: 2\n"},
    };
    int i = 0;
    for (const auto& c : cases) {
        std::string dst = dir.path("out" + std::to_string(i++));
        auto args = c.args;
        args.push_back(src);
        args.push_back(dst);
        auto r = run_cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(dst), c.expected) << c.args[0];
        EXPECT_EQ(r.err, c.counter);
        // The filled destination is refused next time.
        r = run_cli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Destination File is NOT empty.  Please delete destination file first."),
                  std::string::npos);
    }
}

TEST(UtilitiesCli, RefusalsAndStreams) {
    TempDir dir;
    std::string src = dir.write("src.txt", "ab");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"split", "--length", "0", src, dir.path("d")}, 1, "The record length must be a whole number of at least 1."},
        {{"split", "--length", "", src, dir.path("d")}, 1, "Please specify the record length."},
        {{"wrap", "--width", "abc", src, dir.path("d")}, 1, "Please specify number of characters per line."},
        {{"substitute", "--from", "a", src, dir.path("d")}, 1, "Did you intend to leave the TO string BLANK?."},
        {{"substitute", "--from", " ", "--to", "x", src, dir.path("d")}, 1, "Please specify FROM string."},
        {{"wrap", "--width", "5", dir.path("none"), dir.path("d")}, 1, "Cannot open the source file"},
        {{"wrap", "--width", "5", src, dir.path("no/d")}, 1, "Cannot open the destination file"},
        {{"split", "--length", "1", src, "/dev/full"}, 3, "No space left on device"},
        {{"split", src, dir.path("d")}, 2, "--length"},
    };
    for (const auto& c : cases) {
        auto r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    auto r = run_cli({"split", "--length", "1", "-", "-"}, "a\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a\r\n\r\r\n\n\r\n");
}

TEST(UtilitiesCli, TypedArgumentsMeetTheFileInItsEncoding) {
    TempDir dir;
    std::string western = dir.write("western.txt", "1990\x96" "2000");
    std::string utf8 = dir.write("utf8.txt", "1990\xE2\x80\x93" "2000 \xC3\xA9");
    auto r = run_cli({"substitute", "--from", "\xE2\x80\x93", "--to", "-", western, dir.path("w")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path("w")), "1990-2000\r\n");
    r = run_cli({"substitute", "--from", "\xE2\x80\x93", "--to", "-", utf8, dir.path("u")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path("u")), "1990-2000 \xC3\xA9\r\n");
    // The arrow has no Western byte: refused, nothing written.
    r = run_cli({"substitute", "--from", "-", "--to", "\xE2\x86\x92", western, dir.path("x")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot be written to this file"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("x")));
}

TEST(UtilitiesCli, CombineFilesAppendsEachInTurn) {
    TempDir dir;
    std::string a = dir.write("a.txt", "x\r\n");
    std::string b = dir.write("b.txt", "y");
    std::string work = dir.path("work.txt");
    auto r = run_cli({"combine-files", "--workfile", work, a, b});
    // The second file meets a non-empty work file: without --yes the question gets Cancel.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(work), "x\r\n\r\n");
    EXPECT_NE(r.err.find("has been appended  to"), std::string::npos);
    EXPECT_NE(r.err.find("WORKFILE.TXT is not empty.  OK to APPEND?"), std::string::npos);

    r = run_cli({"combine-files", "--yes", "--workfile", work, b, dir.path("gone.txt"), a});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(work), "x\r\n\r\ny\r\n");
    EXPECT_NE(r.err.find("gone.txt"), std::string::npos);
}

} // namespace
} // namespace tabrino
