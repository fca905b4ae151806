#include <gtest/gtest.h>

#include "support/run_cli.h"

namespace tabrino {
namespace {

using testing::run_cli;

TEST(CommonCli, HelpAndVersion) {
    auto r = run_cli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Tabrino 5.0 (07-Feb-97)\n");
    r = run_cli({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("tab2csv"), std::string::npos);
    r = run_cli({"tab2csv", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--yes"), std::string::npos);
    r = run_cli({});
    EXPECT_EQ(r.status, 2);
}

// Every subcommand reads its source by the encoding and line ends asked for, or
// by what the source's start says.
TEST(CommonCli, EncodingAndLineEnds) {
    testing::TempDir dir;
    const std::string lf = dir.write("lf.txt", "a\tb\nc\td\n");
    const std::string utf16 = dir.write("u16.txt", std::string("\xFF\xFE" "a\0\t\0\xE9\0\r\0\n\0", 12));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err; // a part of standard error
    };
    const std::vector<Case> cases = {
        {{"tab2csv", lf, "-"}, 0, "\"a\",\"b\"\r\n\"c\",\"d\"\r\n", "Counter: 2"},
        {{"tab2csv", "--line-ends", "cr", lf, "-"}, 0, "\"a\",\"b\nc\",\"d\n\"\r\n", "Counter: 1"},
        {{"tab2csv", "--line-ends", "LF", lf, "-"}, 0, "\"a\",\"b\"\r\n\"c\",\"d\"\r\n", ""},
        {{"tab2csv", utf16, "-"}, 0, "\xEF\xBB\xBF\"a\",\"\xC3\xA9\"\r\n",
         "The source is UTF-16LE text; it is written as UTF-8 with a byte-order mark."},
        {{"tab2csv", "--encoding", "western", utf16, "-"}, 0, std::string("\"\xFF\xFE" "a\0\",\"\0\xE9\0\"\r\n\"\0\n\0\"\r\n", 21), ""},
        {{"tab2csv", "--encoding", "latin9", lf, "-"}, 2, "", "--encoding"},
        {{"wrap", "--line-ends", "crlf", "--width", "5", lf, "-"}, 2, "", "--line-ends"},
    };
    for (const Case& c : cases) {
        auto r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace tabrino
