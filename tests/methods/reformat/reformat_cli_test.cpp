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

#ifndef TABRINO_PEAK_RSS_PATH
#error "TABRINO_PEAK_RSS_PATH must name the peak_rss helper"
#endif

// Runs the peak_rss helper with the arguments, its output and input put aside;
// returns its exit status.
int run_measured(std::vector<std::string> args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
#if defined(__SANITIZE_ADDRESS__)
        // Freed memory held back to catch late uses would count as the run's own.
        const char* options = std::getenv("ASAN_OPTIONS");
        const std::string unheld = std::string(options != nullptr ? options : "") + ":quarantine_size_mb=0";
        ::setenv("ASAN_OPTIONS", unheld.c_str(), 1);
#endif
        std::string exe = TABRINO_PEAK_RSS_PATH;
        std::vector<char*> argv{exe.data()};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A long record costs a few times its size, not a structure per field and a copy
// per step: one field of 4 MB, then 4 MB of mixed fields, then 4 MB of eight-digit
// fields, each measured against a run on as many bytes of short records.
// Sampling gives a row per field, past the rows the spec file fills.
TEST(ReformatCli, LongRecordsKeepMemoryWithinAFewTimesTheirSize) {
    TempDir dir;
    const std::string spec = dir.write("s.asc", "2  b\t\tAll Trim\r\n1  a\t\t\r\n3  c\t\tUpper Case\r\n");
    constexpr std::size_t kRecord = 4 * 1024 * 1024;
    // As long as the others, so that the base holds the reading and writing buffers too.
    std::string short_records;
    while (short_records.size() < kRecord)
        short_records += "\"a\",\" b \",c\r\n";
    const std::string short_source = dir.write("short.csv", short_records);
    const std::string one_field =
        dir.write("one.csv", "\"" + std::string(kRecord, 'x') + "\", short ,abc\r\nq,r,s\r\n");
    std::string fields;
    for (int i = 0; fields.size() < kRecord; ++i)
        fields += i % 2 == 0 ? "\"" + std::string(150, static_cast<char>('a' + i % 26)) + "\","
                             : std::to_string(i) + "0000000,";
    const std::string many_fields = dir.write("many.csv", fields + "end\r\n");
    std::string numbers;
    for (int i = 10000000; numbers.size() < kRecord; ++i)
        numbers += std::to_string(i) + ",";
    const std::string short_fields = dir.write("numbers.csv", numbers + "end\r\n");

    auto peak_kib = [&](const std::string& source) {
        const std::string peak = source + ".peak";
        EXPECT_EQ(run_measured({peak, TABRINO_CLI_PATH, "reformat", "--quiet", "--spec", spec,
                                "--output", source + ".out", source}),
                  0);
        return std::stol("0" + read_file(peak));
    };
    const long base = peak_kib(short_source);
    for (const std::string& source : {one_field, many_fields, short_fields}) {
        const long grown = peak_kib(source) - base;
        EXPECT_LE(grown, static_cast<long>(3 * kRecord / 1024)) << source;
    }
    // The long record went out whole, and the record after it as ever.
    EXPECT_EQ(read_file(one_field + ".out"),
              "\"short\",\"" + std::string(kRecord, 'x') + "\",\"ABC\"\r\n\"r\",\"q\",\"S\"\r\n");
}

} // namespace
} // namespace tabrino
