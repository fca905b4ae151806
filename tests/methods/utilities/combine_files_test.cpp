#include <gtest/gtest.h>

#include <random>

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
    host = {};
    host.answers = {Button::Ok};
    EXPECT_EQ(proceed(b).outcome, Outcome::Completed);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].text, "WORKFILE.TXT is not empty.  OK to APPEND?");
    EXPECT_EQ(host.asked[0].title, "APPEND");
    EXPECT_EQ(host.asked[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(host.asked[0].icon, Icon::Question);
    EXPECT_EQ(host.asked[1].icon, Icon::Exclamation);
    EXPECT_EQ(read_file(work), "x\r\n\r\ny\r\n");
}

TEST_F(Combine, CancelAndEmptyFiles) {
    std::string empty = dir.write("empty.txt", "");
    dir.write("WORKFILE.TXT", "");
    // An empty work file is not asked about; an empty file adds only the line end.
    EXPECT_EQ(proceed(empty).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(work), "\r\n");
    host = {};
    host.answers = {Button::Cancel};
    EXPECT_EQ(proceed(empty).outcome, Outcome::Refused);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"WORKFILE.TXT is not empty.  OK to APPEND?"});
    EXPECT_EQ(read_file(work), "\r\n");
}

TEST_F(Combine, TheWorkFileItselfDoublesOnce) {
    dir.write("WORKFILE.TXT", "ab\r\n");
    host.answers = {Button::Ok};
    EXPECT_EQ(proceed(work).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(work), "ab\r\nab\r\n\r\n");
}

TEST_F(Combine, RandomBinaryFileIsByteExact) {
    std::mt19937 rng(80);
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng());
    std::string chosen = dir.write("blob.bin", bytes);
    EXPECT_EQ(proceed(chosen).outcome, Outcome::Completed);
    EXPECT_EQ(read_file(work), bytes + "\r\n");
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
    r = combine_file(host, combine_files_for(a, "/dev/full"));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_NE(host.texts().at(0).find("No space left on device"), std::string::npos);
}

TEST(CombineText, InstructionsHaveTheirDoubleBlank) {
    EXPECT_EQ(combine_instructions("/OPT/TABRINO/"),
              "Press the 'Proceed' button and select the file that you wish to append.  The file will be "
              "appended to the /OPT/TABRINO/WORKFILE.TXT file. Repeat the process for each file that you "
              "want to append.");
}

} // namespace
} // namespace tabrino
