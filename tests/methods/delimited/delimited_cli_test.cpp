/*
 * Command lines are run through run_cli and checked on exit status, standard output and standard
 * error, each compared whole. Cases sit in tables that expect_runs walks in order, so a single
 * test can cover several methods. The last test calls run_cli directly because it must also look
 * at the destination file between two runs.
 */
#include <gtest/gtest.h>

#include "support/run_cli.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::run_cli;
using testing::TempDir;

struct CliCase {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err;
};

void expect_runs(const std::vector<CliCase>& cases) {
    for (const auto& c : cases) {
        auto r = run_cli(c.args, c.input);
        // Labels a failure with the method name and its input. The check for empty args keeps
        // args[0] from being read when there are none.
        std::string name = c.args.empty() ? "" : c.args[0] + " " + c.input;
        EXPECT_EQ(r.status, c.status) << name << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << name;
        EXPECT_EQ(r.err, c.err) << name;
    }
}

TEST(DelimitedCli, EachMethodConvertsFromStandardInput) {
    // Only full groups reach the counter of combine-records: seven lines by threes write 1,2,3
    // then 4,5,6 then 7, yet report 2. With a count of 5 and two lines no group fills, and no
    // counter line is printed at all.
    expect_runs({
        {{"misc2csv", "--delimiter", "Tab", "-", "-"}, "a\tb\r\n\r\nc\t", 0,
         "\"a\",\"b\"\r\n\"\"\r\n\"c\",\"\"\r\n", "Counter: 3\n"},
        {{"misc2csv", "--delimiter", "aa", "-", "-"}, "aaa", 0, "\"\",\"a\"\r\n", "Counter: 1\n"},
        {{"html", "-", "-"}, "a,\"x\r\ny\"\r\n", 0, "<TR>\r\n\t<TD>a</TD><TD>x\r\ny</TD>\r\n</TR>\r\n",
         "Counter: 1\n"},
        {{"vertical", "-", "-"}, " \"Smith, J\",,42 \r\n,,,", 0, "Smith, J\r\n42\r\n\r\n", ""},
        {{"vertical", "--no-compress", "-", "-"}, ",a", 0, "\r\na\r\n\r\n", ""},
        {{"combine-records", "--count", "3", "-", "-"}, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n", 0,
         "1,2,3\r\n4,5,6\r\n7\r\n", "Counter: 2\n"},
        {{"combine-records", "--count", "5", "-", "-"}, "1\r\n2\r\n", 0, "1,2\r\n", ""},
    });
}

// Status 1 stands for a refused job, 2 for a command line lacking a required option, and 3 for a
// run that started and then failed. In the last html case the row finished before the open quote
// is still written and counted.
TEST(DelimitedCli, RefusalsAndFailuresGiveTheirStatus) {
    TempDir dir;
    const std::string p = "tabrino-cli: ";
    const std::string below_one = p + "The Number of Records must be at least 1: each group joins that many "
                                      "lines into one record.\n";
    // The single space in this file is the delimiter of the --yes case, which answers the question
    // that stops the same delimiter just above it.
    std::string src = dir.write("src.txt", "a b\r\n");
    expect_runs({
        {{"misc2csv", "--delimiter", "", "-", "-"}, "x", 1, "", p + "Please specify the delimiter character(s).\n"},
        {{"misc2csv", "--delimiter", " ", "-", "-"}, "x", 1, "", p + "Please specify the delimiter character(s).\n"},
        {{"misc2csv", "--delimiter", " ", "--yes", src, "-"}, "", 0, "\"a\",\"b\"\r\n", "Counter: 1\n"},
        {{"misc2csv", "-", "-"}, "", 2, "", "--delimiter is required\nRun with --help for more information.\n"},
        {{"combine-records", "--count", "0.5", "-", "-"}, "x", 1, "", below_one},
        {{"combine-records", "--count", "two", "-", "-"}, "x", 1, "", below_one},
        {{"combine-records", "--count", "2", dir.path("none.txt"), dir.path("d.txt")}, "", 1, "",
         p + "Invalid Source File\n"},
        {{"vertical", "", "-"}, "", 1, "", p + "Please specify Source and Destination files.\n"},
        {{"vertical", src, src}, "", 1, "", p + "Destination and Source files must have different names.\n"},
        {{"combine-records", "--count", "1", src, src}, "", 1, "",
         p + "Destination and Source files must have different names.\n"},
        {{"vertical", src, "/dev/full"}, "", 3, "", p + "Error writing the destination file: No space left on device.\n"},
        {{"html", "-", "-"}, "a\r\n\"open", 3, "<TR>\r\n\t<TD>a</TD>\r\n</TR>\r\n",
         p + "The source file ended inside a quoted field: a double quote was opened and never closed, so "
             "the last record could not be read past the end of the source file.\nCounter: 1\n"},
    });
}

TEST(DelimitedCli, VerticalAsksItsOwnAppendQuestion) {
    TempDir dir;
    std::string src = dir.write("src.txt", "x,y");
    std::string dst = dir.write("dst.txt", "old\r\n");
    // Without --yes the append question goes to standard error and counts as declined, so the old
    // content must survive untouched. The second run appends the new block after it.
    auto r = run_cli({"vertical", src, dst});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tabrino-cli: " + dst + " is not empty.  OK to append? \n");
    EXPECT_EQ(read_file(dst), "old\r\n");
    r = run_cli({"vertical", "--yes", src, dst});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dst), "old\r\nx\r\ny\r\n\r\n");
}

} // namespace
} // namespace tabrino
