/*
 * Runs the three fixed-width converters through the command line, checking exit status, error text
 * and output bytes. One test converts each source both file to file and through the standard
 * streams; the other feeds bad specs, paths and arguments and expects a distinct status for each
 * stage of failure.
 */
#include <gtest/gtest.h>

#include "support/run_cli.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::run_cli;
using testing::TempDir;

TEST(FixedCli, EachConverterGivesTheWindowsBytes) {
    TempDir dir;
    struct Case {
        std::string method, spec, source, destination, counter;
    };
    // In the restructure case, columns 10-12 trim to "7" and zero-fill to "0007", columns 1-5 pad
    // to ten, and columns 6-9 trim to "12", right-aligned in six. The quoted line break in the
    // csv2fixed case stays inside one record, hence a count of 2.
    const std::vector<Case> cases = {
        {"fixed2csv", "1,5\r\n6,3,N", "Smith 42\r\nJo\r\n", "\"Smith\",42\r\n\"Jo\",\r\n", "Counter: 2\n"},
        {"csv2fixed", "5,L\r\n4,R\r\n6,Z", "ab,cd,123\r\n\"x\r\ny\"\r\n", "ab     cd000123\r\nx\r\ny \r\n", "Counter: 2\n"},
        {"restructure", "4,Z|10,3\r\n10,L|1,5\r\n6,R|6,4", "ABCDE 12  7", "0007ABCDE         12\r\n", "Counter: 1\n"},
    };
    for (const auto& c : cases) {
        std::string spec = dir.write(c.method + ".spec", c.spec);
        // Named by method, so no case finds an earlier case's output at its destination.
        std::string dst = dir.path(c.method + ".out");
        auto r = run_cli({c.method, "--spec", spec, dir.write(c.method + ".in", c.source), dst});
        EXPECT_EQ(r.status, 0) << c.method << r.err;
        EXPECT_EQ(read_file(dst), c.destination) << c.method;
        // Compared whole: the error stream carries the count and nothing else.
        EXPECT_EQ(r.err, c.counter) << c.method;
        // Streams work too.
        r = run_cli({c.method, "--spec", spec, "-", "-"}, c.source);
        EXPECT_EQ(r.out, c.destination) << c.method;
    }
}

TEST(FixedCli, RefusalsAndRunEndingFailures) {
    TempDir dir;
    std::string src = dir.write("src.txt", "a,b\r\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 1 is a refusal before converting, 2 a usage error, and 3 a failure during the run:
    // "a,b" has a second field that the one-line spec "3,L" does not define.
    const std::vector<Case> cases = {
        {{"fixed2csv", "--spec", dir.write("s1", "1,0"), src, dir.path("d1")}, 1,
         "Incorrect specifications line 1"},
        {{"restructure", "--spec", dir.path("none"), src, dir.path("d2")}, 1,
         "Specification File is not valid."},
        {{"csv2fixed", "--spec", dir.write("s3", "3,L"), src, dir.path("d3")}, 3, "Incompatible field count."},
        {{"csv2fixed", "--spec", dir.write("s4", "3,L"), dir.path("none"), dir.path("d4")}, 1,
         "Invalid Source File\n"},
        {{"fixed2csv", "--spec", dir.write("s5", "1,1"), src, src}, 1,
         "Destination and Source files must have different names."},
        {{"restructure", src, dir.path("d6")}, 2, "--spec"},
    };
    for (const auto& c : cases) {
        auto r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // One case names this file as both source and destination, so it must come through unchanged.
    EXPECT_EQ(read_file(src), "a,b\r\n");
}

} // namespace
} // namespace tabrino
