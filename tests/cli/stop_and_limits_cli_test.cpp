#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "support/run_cli.h"

// What a run does when it is stopped from outside while it waits for input, when
// a line or record grows past the limit, and when the destination fails part way.

namespace tabrino {
namespace {

using testing::exit_status_of;
using testing::read_file;
using testing::TempDir;
using testing::run_cli;
using testing::start_cli;

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// One Ctrl-C while the source (a named pipe kept open by its writer) waits for
// more: the run ends at once with status 130; the records received before it are
// converted and kept; a record the pipe had only begun is not written.
TEST(StopAndLimitsCli, OneCtrlCWhileTheSourceWaitsKeepsEveryRecordReceived) {
    struct Case {
        std::vector<std::string> args; // SOURCE and DESTINATION follow
        std::string sent;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {{"tab2csv"}, "a\tb\r\nc\td\r\ne\tf\r\n", "\"a\",\"b\"\r\n\"c\",\"d\"\r\n\"e\",\"f\"\r\n"},
        // A quoted field that goes on in lines not yet sent.
        {{"html"}, "a,b\r\nc,\"d\r\n", "<TR>\r\n\t<TD>a</TD><TD>b</TD>\r\n</TR>\r\n"},
        // A group of three lines with two received.
        {{"combine-records", "--count", "3"}, "a\r\nb\r\nc\r\nd\r\ne\r\n", "a,b,c\r\n"},
        // A record longer than the piece it is copied in, half received.
        {{"split", "--length", "100000"}, std::string(70000, 'x'), ""},
        // The last line without its line end yet.
        {{"tab2csv"}, "a\r\nb", "\"a\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + std::to_string(c.sent.size()));
        TempDir dir;
        const std::string fifo = dir.path("in.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string dst = dir.path("out.txt");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-q", fifo, dst});
        pid_t pid = start_cli(args, dir.path("err.txt"));
        int w = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(w, 0);
        ASSERT_EQ(::write(w, c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
        ASSERT_TRUE(testing::wait_until_blocked_reading(pid, w));
        ::kill(pid, SIGINT);
        EXPECT_EQ(exit_status_of(pid), 130);
        ::close(w);
        EXPECT_EQ(read_file(dst), c.kept);
        const std::string err = read_file(dir.path("err.txt"));
        EXPECT_EQ(err.find("quoted"), std::string::npos) << err;
    }
}

// A named pipe that no program writes to: its opening waits, and Ctrl-C ends it
// before the destination is created.
TEST(StopAndLimitsCli, CtrlCEndsAnOpenThatWaits) {
    TempDir dir;
    const std::string fifo = dir.path("in.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dst = dir.path("out.txt");
    pid_t pid = start_cli({"tab2csv", "-q", fifo, dst}, dir.path("err.txt"));
    ASSERT_TRUE(testing::wait_until_blocked_opening(pid, [] { return true; }));
    ::kill(pid, SIGINT);
    EXPECT_EQ(exit_status_of(pid), 130);
    struct stat st {};
    EXPECT_NE(::stat(dst.c_str(), &st), 0);
}

// A destination pipe that nobody reads: the first Ctrl-C leaves the write that
// waits for it alone (the pipe may yet be read), the second gives it up, and the
// run ends as a stop.
TEST(StopAndLimitsCli, ASecondCtrlCGivesUpAWriteThatWaits) {
    TempDir dir;
    std::string source;
    for (int i = 0; i < 20000; ++i)
        source += "a\tb\r\n";
    const std::string src = dir.write("src.txt", source);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execl(TABRINO_CLI_PATH, TABRINO_CLI_PATH, "tab2csv", "-q", src.c_str(), "-", nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    // Blocked in a write (system call 1 on x86-64) with no signal pending, so
    // that each Ctrl-C is seen on its own.
    const std::string proc = "/proc/" + std::to_string(pid);
    auto blocked_writing = [&] {
        for (int i = 0; i < 5000; ++i) {
            const std::string status = read_file(proc + "/status");
            const bool pending = status.find("SigPnd:\t0000000000000000") == std::string::npos ||
                                 status.find("ShdPnd:\t0000000000000000") == std::string::npos;
            if (!pending && read_file(proc + "/syscall").rfind("1 ", 0) == 0)
                return true;
            ::usleep(1000);
        }
        return false;
    };
    ASSERT_TRUE(blocked_writing());
    ::kill(pid, SIGINT);
    ASSERT_TRUE(blocked_writing());
    ::kill(pid, SIGINT);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ::close(fds[0]);
    ASSERT_TRUE(WIFEXITED(wstatus)); // not ended by the signal itself
    EXPECT_EQ(WEXITSTATUS(wstatus), 130);
}

// Lines and records past the limit (lowered for the test): the run ends with a
// message that names the line, status 3, and the records before it written.
TEST(StopAndLimitsCli, ALineOrRecordPastTheLimitEndsTheRunAndNamesIt) {
    struct Case {
        std::vector<std::string> args; // SOURCE and DESTINATION follow
        std::string source;            // empty: /dev/zero
        std::string kept;
        std::string message;
    };
    // The limit cannot be set below the reader's buffer (256 KiB).
    const std::string limit = std::to_string(256 * 1024);
    const std::string longer(300 * 1024, 'z');
    std::string lines;
    for (int i = 0; i < 140000; ++i)
        lines += "x\r\n";
    const std::vector<Case> cases = {
        {{"tab2csv"}, "a\r\n" + longer, "\"a\"\r\n",
         "Line 2 of the source is longer than " + limit +
             " bytes, the most one line or record may hold; the run ends here."},
        {{"tab2csv", "--line-ends", "lf"}, "a\n" + longer + "\n", "\"a\"\r\n", "Line 2 of the source"},
        {{"tab2csv"}, "", "", "Line 1 of the source is longer than " + limit + " bytes"},
        {{"html"}, "a\r\n\"b" + lines, "<TR>\r\n\t<TD>a</TD>\r\n</TR>\r\n", "The record that reaches line "},
        {{"combine-records", "--count", "1000000"}, lines, "", "The record that reaches line 135168 of the source"},
    };
    ::setenv("TABRINO_MAX_LINE_BYTES", limit.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.message);
        TempDir dir;
        const std::string dst = dir.path("out.txt");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-q", c.source.empty() ? "/dev/zero" : dir.write("src.txt", c.source), dst});
        auto r = run_cli(args);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(read_file(dst), c.kept);
    }
    ::unsetenv("TABRINO_MAX_LINE_BYTES");
}

// When the destination fails part way, the counter never claims a record that
// is not in the file, and nothing is converted after the failure.
TEST(StopAndLimitsCli, TheCountAfterAFailedWriteIsOfRecordsInTheFile) {
    TempDir dir;
    std::string source;
    for (int i = 0; i < 400000; ++i)
        source += std::to_string(i) + "\r\n";
    const std::string src = dir.write("src.txt", source);
    auto r = run_cli({"tab2csv", src, "/dev/full"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Counter: 0\n"), std::string::npos) << r.err;

    const std::string dst = dir.path("dst.csv");
    // The first buffer reaches the file, the second fails part way: its records
    // are not counted, even those whose bytes reached the file.
    r = run_cli({"combine-records", "--count", "2", src, dst}, {}, 1500 * 1000);
    EXPECT_EQ(r.status, 3) << r.err;
    const auto at = r.err.find("Counter: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::size_t counted = std::stoul(r.err.substr(at + 9));
    const std::string written = read_file(dst);
    EXPECT_GT(counted, 0u);
    EXPECT_LE(counted, count_of(written, "\r\n"));
}

} // namespace
} // namespace tabrino
