/*
 * Runs the command-line program as a separate process and checks its exit status, its messages and
 * the bytes it leaves behind. Questions that a window would ask become refusals here unless --yes
 * is given. The statuses expected are 0 for a finished run, 1 for a refusal or a file that cannot
 * be opened, 2 for a missing option, 3 for a failed write and 130 after Ctrl-C. The combine-files
 * tests use FIFOs fed by another process, which lets them hold the program at a chosen point.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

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
    // Split counts bytes and lets line ends take part: its third record is "jumps", CR LF and
    // "aa,", ten bytes in all. Its counter gives the records written, whereas wrap and substitute
    // count source lines, so wrap reports 2 although it writes four lines.
    const std::vector<Case> cases = {
        {{"split", "--length", "10"}, "The quick \r\nbrown fox \r\njumps\r\naa,\r\n,,,b\r\n", "Counter: 4\n"},
        {{"wrap", "--width", "10"}, "The quick \r\nbrown fox \r\njumps\r\naa,,,,b\r\n", "Counter: 2\n"},
        {{"substitute", "--from", ",,", "--to", ","}, "The quick brown fox jumps\r\naa,b\r\n", "Counter: 2\n"},
        {{"substitute", "--yes", "--from", "o"}, "The quick brwn fx jumps\r\naa,,,,b\r\n", "Counter: 2\n"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case gets its own destination, because a filled one is refused.
        std::string dst = dir.path("out" + std::to_string(i++));
        auto args = c.args;
        args.push_back(src);
        args.push_back(dst);
        auto r = run_cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(dst), c.expected) << c.args[0];
        // The whole error output is compared, so any extra message fails the test.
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
    // Every status 1 case is turned down before or while opening the files. Writing to /dev/full
    // always fails for lack of space, which gives status 3, and leaving out --length is a usage
    // error with status 2.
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
    // A dash stands for standard input and standard output. With a length of 1 the three bytes
    // "a", CR and LF become three records, each followed by its own CR LF.
    auto r = run_cli({"split", "--length", "1", "-", "-"}, "a\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a\r\n\r\r\n\n\r\n");
}

TEST(UtilitiesCli, TypedArgumentsMeetTheFileInItsEncoding) {
    TempDir dir;
    // The literals are split after the escape because a hex escape would otherwise swallow the
    // digits that follow. The en dash is the single byte 0x96 in the Western file and three bytes
    // in the UTF-8 one, yet the same typed argument must match both.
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
    // Each appended file is followed by a CR LF, so "x\r\n" leaves an empty line after it.
    auto r = run_cli({"combine-files", "--workfile", work, a, b});
    // The second file meets a non-empty work file: without --yes the question gets Cancel.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(work), "x\r\n\r\n");
    EXPECT_NE(r.err.find("has been appended  to"), std::string::npos);
    EXPECT_NE(r.err.find("WORKFILE.TXT is not empty.  OK to APPEND?"), std::string::npos);

    // The list stops at the first file that fails: "y" is appended, gone.txt cannot be, and a.txt
    // after it is not tried. The work file therefore gains only "y\r\n".
    r = run_cli({"combine-files", "--yes", "--workfile", work, b, dir.path("gone.txt"), a});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(work), "x\r\n\r\ny\r\n");
    EXPECT_NE(r.err.find("gone.txt"), std::string::npos);
}

// Starts a process that opens the FIFO for writing, writes `text` and ends: what
// a shell's process substitution hands a command.
pid_t feed_fifo(const std::string& fifo, const std::string& text) {
    // The child blocks in open until a reader opens the FIFO, so the caller gets the pid back at
    // once and must wait for it later. A short write counts as failure, and _exit ends the child
    // without running the test program's own exit handlers.
    pid_t pid = ::fork();
    if (pid == 0) {
        int w = ::open(fifo.c_str(), O_WRONLY);
        bool ok = w >= 0 && ::write(w, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(ok ? 0 : 1);
    }
    return pid;
}

TEST(UtilitiesCli, CombineFilesCopiesPipesAndSystemFilesToTheirEnd) {
    TempDir dir;
    std::string fifo = dir.path("in.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string work = dir.path("work.txt");
    // The writer has to be started first, since run_cli returns only when the command has ended
    // and the command needs a writer to get past its open.
    pid_t writer = feed_fifo(fifo, "x\r\n");
    auto r = run_cli({"combine-files", "--yes", "--workfile", work, fifo, "/proc/self/status"});
    int wstatus = 0;
    ::waitpid(writer, &wstatus, 0);
    EXPECT_EQ(wstatus, 0);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = read_file(work);
    // The command itself reads /proc/self/status, so the first line there names the command. Such
    // files report a size of zero, so a copy that relied on the size would append nothing.
    EXPECT_EQ(text.rfind("x\r\n\r\nName:\ttabrino-cli\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "\n\r\n");

    // A regular file is copied with its length at the start: the work file doubles once.
    const std::string before = text;
    // The work file is both source and target. Without a length fixed at the start, the copy would
    // keep meeting the bytes it had just appended.
    r = run_cli({"combine-files", "--yes", "--workfile", work, work});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(work), before + before + "\r\n");
}

// Ctrl-C while a pipe's file waits for its writer (in the open) or for more bytes
// (in a read): exit 130, the files before it stay appended, the bytes that came
// are kept and named, and the files after it are not appended.
TEST(UtilitiesCli, CombineFilesStopsAtCtrlC) {
    struct Case {
        std::string sent; // empty: no writer ever opens the pipe
        std::string kept, message;
    };
    const std::vector<Case> cases = {
        {"x\r\n", "x\r\n", "Stopped: only the first 3 bytes of \"FIFO\" were appended to \"WORK\", without the line end "
                         "that follows a whole file."},
        {"", "", "Stopped: \"FIFO\" was not appended."},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string fifo = dir.path("in.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::string a = dir.write("a.txt", "a\r\n");
        std::string b = dir.write("b.txt", "b\r\n");
        std::string work = dir.path("work.txt");
        std::string err = dir.path("err.txt");
        pid_t pid = ::fork();
        if (pid == 0) {
            // Error output goes to a file, which the test reads after the process has ended.
            // Status 127 would show that the program could not be started.
            int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fe, 2);
            ::execl(TABRINO_CLI_PATH, TABRINO_CLI_PATH, "combine-files", "--yes", "--workfile", work.c_str(),
                    a.c_str(), fifo.c_str(), b.c_str(), nullptr);
            ::_exit(127);
        }
        int w = -1;
        if (c.sent.empty()) {
            // Once the first file is appended, the open that waits is the pipe's.
            ASSERT_TRUE(testing::wait_until_blocked_opening(pid, [&] { return read_file(work) == "a\r\n\r\n"; }));
        } else {
            // This open returns once the command has opened the pipe for reading. The descriptor
            // then stays open until the command has ended, because closing it would signal end of
            // file and the read would finish instead of waiting.
            w = ::open(fifo.c_str(), O_WRONLY);
            ASSERT_GE(w, 0);
            ASSERT_EQ(::write(w, c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
            ASSERT_TRUE(testing::wait_until_blocked_reading(pid, w));
        }
        ::kill(pid, SIGINT);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (w >= 0)
            ::close(w);
        // The program must end by its own exit, not be killed by the signal. Status 130 is 128
        // plus 2, the number of SIGINT.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130);
        EXPECT_EQ(read_file(work), "a\r\n\r\n" + c.kept);
        std::string message = c.message;
        // The paths are known only at run time, so the expected message carries placeholders. The
        // second case does not mention the work file, hence the check before that replacement.
        message.replace(message.find("FIFO"), 4, fifo);
        if (auto at = message.find("WORK"); at != std::string::npos)
            message.replace(at, 4, work);
        EXPECT_NE(read_file(err).find(message), std::string::npos) << read_file(err);
    }
}

} // namespace
} // namespace tabrino
