/*
 * Checks the job that appends a chosen file, and then a line end, to the work file. The fixture's
 * proceed runs it against a ScriptedHost, which takes button answers from a queue and records each
 * message for comparison. Assigning a fresh host between runs drops old answers and messages,
 * while the work file stays in the TempDir and carries its content from one run to the next.
 */
#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

#include "core/case_table.h"
#include "methods/utilities/combine_files.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

struct Combine : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    std::string work = dir.path("WORKFILE.TXT");

    JobResult proceed(const std::string& chosen) { return combine_file(host, combine_files_for(chosen, work)); }
};

TEST_F(Combine, AppendsWholeFilesEachFollowedByALineEnd) {
    std::string a = dir.write("a.txt", "x\r\n");
    std::string b = dir.write("b.txt", "y");
    EXPECT_EQ(proceed(a).outcome, Outcome::Completed);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Done.  " + to_upper(a) + " has been appended  to " +
                                                     to_upper(work)});
    // The work file now has content, so this run asks before appending and needs an answer queued.
    // The fresh host makes the count of two messages belong to this run alone.
    host = {};
    host.answers = {Button::Ok};
    EXPECT_EQ(proceed(b).outcome, Outcome::Completed);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].text, "WORKFILE.TXT is not empty.  OK to APPEND?");
    EXPECT_EQ(host.asked[0].title, "APPEND");
    EXPECT_EQ(host.asked[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(host.asked[0].icon, Icon::Question);
    EXPECT_EQ(host.asked[1].icon, Icon::Exclamation);
    // The line end is added even after a file that already ends in one, hence the blank line
    // between x and y.
    EXPECT_EQ(read_file(work), "x\r\n\r\ny\r\n");
}

TEST_F(Combine, CancelAndEmptyFiles) {
    std::string empty = dir.write("empty.txt", "");
    dir.write("WORKFILE.TXT", "");
    // An empty work file is not asked about; an empty file adds only the line end.
    EXPECT_EQ(proceed(empty).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(work), "\r\n");
    host = {};
    // The work file now holds the two bytes of the earlier line end, so it is no longer empty and
    // the question comes. Cancel must leave those bytes alone.
    host.answers = {Button::Cancel};
    EXPECT_EQ(proceed(empty).outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"WORKFILE.TXT is not empty.  OK to APPEND?"});
    EXPECT_EQ(read_file(work), "\r\n");
}

// Source and destination are the same file, so a copy that ran until end of file would chase the
// bytes it appends. Here the four original bytes are added once, then the line end: 4 + 4 + 2 =
// 10.
TEST_F(Combine, TheWorkFileItselfDoublesOnce) {
    dir.write("WORKFILE.TXT", "ab\r\n");
    host.answers = {Button::Ok};
    EXPECT_EQ(proceed(work).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(work), "ab\r\nab\r\n\r\n");
}

TEST_F(Combine, RandomBinaryFileIsByteExact) {
    std::mt19937 rng(80);
    // The odd size leaves a short last piece for any power-of-two chunk, and the fixed seed makes
    // a failure repeatable.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng());
    std::string chosen = dir.write("blob.bin", bytes);
    EXPECT_EQ(proceed(chosen).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(work), bytes + "\r\n");
}

// Files that report no length of their own are copied to their end.
TEST_F(Combine, PipesAndSystemFilesAreCopiedToTheirEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Three bytes fit the pipe's buffer, so the write returns without a reader. The writing end
    // must be closed before the copy, which would otherwise wait forever for an end of file.
    ASSERT_EQ(::write(fds[1], "p\r\n", 3), 3);
    ::close(fds[1]);
    const std::string pipe = "/dev/fd/" + std::to_string(fds[0]);
    EXPECT_EQ(proceed(pipe).outcome, Outcome::Completed);
    ::close(fds[0]);
    EXPECT_EQ(read_file(work), "p\r\n\r\n");

    host = {};
    host.answers = {Button::Ok};
    EXPECT_EQ(proceed("/proc/self/status").outcome, Outcome::Completed) << host.texts().back();
    // Skips the five bytes of the first run: three from the pipe and two for the line end after
    // them.
    const std::string status = read_file(work).substr(5);
    EXPECT_EQ(status.rfind("Name:", 0), 0u) << status;
    EXPECT_EQ(status.substr(status.size() - 3), "\n\r\n");
}

// A stop seen between chunks keeps what was copied, without the closing line end,
// and the message says how much of which file that is.
TEST_F(Combine, StopBetweenChunksKeepsThePartCopied) {
    // Large enough to need more than one chunk. The stop is raised at the first yield, and the
    // checks ask only for a proper, non-empty prefix, so they do not depend on the chunk size.
    const std::string bytes(1024 * 1024, 'z');
    std::string chosen = dir.write("big.txt", bytes);
    host.on_yield = [](testing::ScriptedHost& h) { h.stop = StopState::Requested; };
    EXPECT_EQ(proceed(chosen).outcome, Outcome::Stopped);
    const std::string kept = read_file(work);
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), bytes.size());
    EXPECT_EQ(kept, bytes.substr(0, kept.size()));
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Stopped: only the first " + std::to_string(kept.size()) +
                                                     " bytes of \"" + chosen + "\" were appended to \"" + work +
                                                     "\", without the line end that follows a whole file."});
}

TEST_F(Combine, FailuresAreReportedWithoutTheCompletionMessage) {
    JobResult r = proceed(dir.path("vanished.txt"));
    EXPECT_EQ(r.outcome, Outcome::Refused);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].icon, Icon::Exclamation);
    EXPECT_NE(host.asked[0].text.find("vanished.txt"), std::string::npos);
    // The work file may be left behind empty.
    EXPECT_EQ(read_file(work), "");

    host = {};
    std::string a = dir.write("a.txt", "x");
    r = combine_file(host, combine_files_for(a, dir.path("no/WORKFILE.TXT")));
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_NE(host.texts().at(0).find("Cannot open the work file"), std::string::npos);

    host = {};
    // The device opens and counts as empty, so no question comes first. The error arises while
    // writing, which makes the outcome Failed, whereas files that cannot be opened give Refused.
    r = combine_file(host, combine_files_for(a, "/dev/full"));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_NE(host.texts().at(0).find("No space left on device"), std::string::npos);
}

// The whole text is compared, so the two blanks after the first sentence and the single blank
// after the second both matter. The folder is inserted as given, with its closing slash.
TEST(CombineText, InstructionsHaveTheirDoubleBlank) {
    EXPECT_EQ(combine_instructions("/OPT/TABRINO/"),
              "Press the 'Proceed' button and select the file that you wish to append.  The file will be "
              "appended to the /OPT/TABRINO/WORKFILE.TXT file. Repeat the process for each file that you "
              "want to append.");
}

} // namespace
} // namespace tabrino
