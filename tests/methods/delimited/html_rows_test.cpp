#include <gtest/gtest.h>

#include <random>

#include "method_run.h"
#include "methods/delimited/html_rows.h"
#include "methods/delimited/vertical_listing.h"
#include "support/runs_of_lines.h"

namespace tabrino {
namespace {

using testing::ScriptedHost;

std::string row(const std::string& cells) { return "<TR>\r\n\t" + cells + "\r\n</TR>\r\n"; }

TEST(HtmlRows, WritesOneRowPerRecord) {
    struct Case {
        std::string source, written;
        std::uint64_t count;
    };
    const std::vector<Case> cases = {
        {"a,b", row("<TD>a</TD><TD>b</TD>"), 1},
        {"\r\n", row(""), 1},
        {"a,b,", row("<TD>a</TD><TD>b</TD>"), 1},
        {"\"x,y\",z", row("<TD>x,y</TD><TD>z</TD>"), 1},
        {"a,,b", row("<TD>a</TD><TD></TD><TD>b</TD>"), 1},
        {"<b>&amp;\"q\"", row("<TD><b>&amp;\"q\"</TD>"), 1},
        {"x,\"two\r\nlines\",y\r\nz", row("<TD>x</TD><TD>two\r\nlines</TD><TD>y</TD>") + row("<TD>z</TD>"), 2},
        {std::string("\0\xff,b", 4), row(std::string("<TD>\0\xff</TD><TD>b</TD>", 21)), 1},
        // A line too long to be written as its fields are found is split first.
        {std::string(3000, 'w') + ",\"q\"", row("<TD>" + std::string(3000, 'w') + "</TD><TD>q</TD>"), 1},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        HtmlRowsJob job;
        auto r = testing::run_method(host, html_rows_policy(), job, c.source);
        EXPECT_EQ(r.written, c.written) << c.source;
        EXPECT_EQ(r.result.count, c.count) << c.source;
        EXPECT_TRUE(host.asked.empty()) << c.source;
    }
}

TEST(HtmlRows, QuotedFieldLeftOpenEndsTheRunAfterTheRowsBeforeIt) {
    ScriptedHost host;
    HtmlRowsJob job;
    auto r = testing::run_method(host, html_rows_policy(), job, "a\r\n\"open,\r\nnever closed");
    EXPECT_EQ(r.written, row("<TD>a</TD>"));
    EXPECT_EQ(r.result.outcome, JobResult::Outcome::Failed);
    EXPECT_EQ(r.result.count, 1u);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text, std::string(text::kOpenQuotedField));
}

// The command line writes the rows and blocks of the lines lying whole in the
// source's buffer in passes; across buffers and passes, by either line-end
// rule, with quoted fields that go on to later lines, lines longer than a
// line split whole and lines longer than a pass, the run is the window's,
// record for record.
TEST(HtmlRows, RunsOfLinesGiveTheWindowsRunAsVerticalListingsDo) {
    std::mt19937 rng(67);
    const std::string alphabet = "ab  ,,\"\xff\r\n";
    const std::string texts[] = {testing::random_lines(rng, 600'000, alphabet),
                                 testing::random_lines(rng, 600'000, alphabet, 300, 3000)};
    const TextChoice choices[] = {{}, {EncodingChoice::Automatic, LineEndsChoice::LF}};
    struct Method {
        const char* name;
        std::function<JobResult(JobHost&, const JobFiles&)> run;
    };
    const Method methods[] = {
        {"html",
         [](JobHost& host, const JobFiles& files) {
             HtmlRowsJob job;
             return run_job(host, files, html_rows_policy(), job);
         }},
        {"vertical",
         [](JobHost& host, const JobFiles& files) {
             VerticalListingJob job(false);
             return run_job(host, files, vertical_listing_policy(), job);
         }},
        {"vertical, compressed",
         [](JobHost& host, const JobFiles& files) {
             VerticalListingJob job(true);
             return run_job(host, files, vertical_listing_policy(), job);
         }},
    };
    for (const Method& method : methods) {
        for (const std::string& text : texts) {
            for (const TextChoice& choice : choices) {
                const auto r = testing::run_both_ways(method.run, text, choice);
                EXPECT_NE(r.result[0].outcome, JobResult::Outcome::Refused) << method.name;
                EXPECT_TRUE(testing::same_both_ways(r)) << method.name;
            }
        }
    }
}

} // namespace
} // namespace tabrino
