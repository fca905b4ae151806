#include <gtest/gtest.h>

#include "support/run_cli.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::run_cli;
using testing::TempDir;

TEST(ReformatCli, RunsLikeTheWindowAfterOpeningSourceAndSpec) {
    TempDir dir;
    std::string src = dir.write("in.csv", "\"Name\",\"City\",\"Born\"\r\n\"anne  lee\",\" Oslo\",2/7/1997\r\n");
    // Two lines: rows 3 and beyond keep the lineups sampled from the first record.
    std::string spec = dir.write("s.asc", "2  City\t\tAll Trim\r\n1  Name\tDear [1]\tProper Case\r\n");
    std::string out = dir.path("out.txt");

    auto r = run_cli({"reformat", "--spec", spec, "--output", out, src});
    EXPECT_EQ(r.status, 0) << r.err;
    // An unquoted source field stays unquoted only when it is a number.
    const std::string converted =
        "\"City\",\"Dear Name\",\"Born\"\r\n\"Oslo\",\"Dear Anne  Lee\",\"2/7/1997\"\r\n";
    EXPECT_EQ(read_file(out), converted);
    EXPECT_EQ(r.err, "tabrino-cli: The converted file has been saved in " + out +
                         ".  You can view it from the File menu.\n");

    // A non-empty output is asked about; without --yes the answer is Cancel.
    r = run_cli({"reformat", "--spec", spec, "--output", out, src});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(out + " is not empty.  OK to append?  To delete the file, choose Delete "
                               "from the File menu."),
              std::string::npos);
    r = run_cli({"reformat", "--yes", "--spec", spec, "--output", out, src});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(out), converted + converted);
}

TEST(ReformatCli, RefusalsAndFailures) {
    TempDir dir;
    std::string src = dir.write("in.csv", "1,2\r\nx,y\r\n");
    std::string spec = dir.write("s.asc", "\t\tNumeric\r\n");
    std::string empty = dir.write("empty.csv", "");
    // Two sampled fields give 21 rows; the 22nd line holds text the grid cannot take.
    std::string longer = "1  a\t\t\r\n";
    for (int i = 1; i < 21; ++i)
        longer += "\t\t\r\n";
    std::string long_spec = dir.write("long.asc", longer + "\tlost\t\r\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"reformat", "--spec", spec, "--output", dir.path("o1"), src}, 0, "saved in"},
        {{"reformat", "--spec", spec, "--output", dir.path("o2"), dir.path("none.csv")}, 1,
         "Cannot open the source file"},
        {{"reformat", "--spec", spec, "--output", dir.path("o3"), empty}, 1, "is empty"},
        {{"reformat", "--spec", dir.path("none.asc"), "--output", dir.path("o4"), src}, 1,
         "Cannot read the spec file"},
        {{"reformat", "--spec", spec, "--output", src, src}, 1,
         "Destination and Source files must have different names."},
        {{"reformat", src}, 2, "--spec"},
        {{"reformat", "--spec", long_spec, "--output", dir.path("o6"), src}, 0,
         "has 22 lines, more than the 21 rows of the grid. Rows 1 to 21 were filled; the 1 "
         "filled line(s) after them were not read."},
    };
    for (const auto& c : cases) {
        auto r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Unquoted x under a Numeric row is quoted; the quoted "x" of a second file stops the run.
    EXPECT_EQ(read_file(dir.path("o1")), "1,2\r\n\"x\",\"y\"\r\n");
    std::string quoted = dir.write("q.csv", "1,2\r\n\"x\",y\r\n");
    auto r = run_cli({"reformat", "--spec", spec, "--output", dir.path("o5"), quoted});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Non-numeric field in numeric designated field (x)"), std::string::npos);
    EXPECT_EQ(read_file(dir.path("o5")), "1,2\r\n");
    EXPECT_EQ(read_file(src), "1,2\r\nx,y\r\n");
}

} // namespace
} // namespace tabrino
