#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include "support/run_cli.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::run_cli;
using testing::TempDir;

TEST(Tab2CsvCli, ConvertsCountsAndAppendsOnlyWhenAccepted) {
    TempDir dir;
    std::string src = dir.write("src.txt", "a\tb\r\n\r\nx\t");
    std::string dst = dir.path("dst.csv");

    auto r = run_cli({"tab2csv", src, dst});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dst), "\"a\",\"b\"\r\n\r\n\"x\"\r\n");
    EXPECT_EQ(r.err, "Counter: 3\n");

    // Without --yes and without a terminal the append question gets Cancel.
    r = run_cli({"tab2csv", src, dst});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Destionation file is not empty.  OK to append to the file?"), std::string::npos);
    EXPECT_EQ(r.err.find("Counter"), std::string::npos);

    r = run_cli({"tab2csv", "--yes", src, dst});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dst), "\"a\",\"b\"\r\n\r\n\"x\"\r\n\"a\",\"b\"\r\n\r\n\"x\"\r\n");
}

TEST(Tab2CsvCli, StandardStreams) {
    auto r = run_cli({"tab2csv", "-", "-"}, "1\t2\r\n3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\"1\",\"2\"\r\n\"3\"\r\n");
    EXPECT_EQ(r.err, "Counter: 2\n");
}

TEST(Tab2CsvCli, ExitStatusTellsHowTheRunEnded) {
    TempDir dir;
    std::string src = dir.write("src.txt", "a\r\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"tab2csv", dir.path("none.txt"), dir.path("d")}, 1, "Invalid Source File."},
        {{"tab2csv", src, dir.path("no/d")}, 1, "Invalid Destination File."},
        {{"tab2csv", src, src}, 1, "Destination and Source files must have different names."},
        {{"tab2csv", src, "/dev/full"}, 3, "No space left on device"},
        {{"tab2csv", src}, 2, "DESTINATION"},
        {{"no-such-method"}, 2, ""},
    };
    for (const auto& c : cases) {
        auto r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(Tab2CsvCli, InterruptStopsAfterTheRecordInHand) {
    TempDir dir;
    std::string fifo = dir.path("in.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string dst = dir.path("out.csv");
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execl(TABRINO_CLI_PATH, TABRINO_CLI_PATH, "tab2csv", fifo.c_str(), dst.c_str(), nullptr);
        ::_exit(127);
    }
    int w = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(w, 0);
    ASSERT_EQ(::write(w, "a\tb\r\nc\r\n", 8), 8);
    // Let the two lines be converted, then interrupt while the reader waits: the
    // one Ctrl-C ends the wait and the run, and both records are in the file
    // although the pipe stays open.
    ASSERT_TRUE(testing::wait_until_blocked_reading(pid, w));
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(w);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(read_file(dst), "\"a\",\"b\"\r\n\"c\"\r\n");
}

// A write that fails in the middle of a run, after the writer's buffer has been
// written out once: the failure is reported, the run ends with status 3, and what
// reached the file is the converted records before it, unchanged.
TEST(Tab2CsvCli, AWriteFailingMidRunIsReportedAndKeepsWhatWasWritten) {
    TempDir dir;
    std::string source, converted;
    for (int i = 0; i < 150000; ++i) {
        source += std::to_string(i) + "\tsome text\r\n";
        converted += "\"" + std::to_string(i) + "\",\"some text\"\r\n";
    }
    ASSERT_GT(converted.size(), 2u << 20); // more than the writer's buffer holds, twice
    const std::string dst = dir.path("dst.csv");
    auto r = run_cli({"tab2csv", dir.write("src.txt", source), dst}, {}, 1536 * 1024);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    const std::string written = read_file(dst);
    EXPECT_GE(written.size(), 1u << 20);
    EXPECT_LE(written.size(), 1536u * 1024);
    EXPECT_EQ(written, converted.substr(0, written.size()));
}

} // namespace
} // namespace tabrino
