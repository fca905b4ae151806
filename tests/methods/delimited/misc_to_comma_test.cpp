/*
 * Converting lines split by a chosen delimiter into quoted, comma-separated records is tested at
 * two levels. The first test calls the line conversion directly on an in-memory writer; the others
 * run the whole job through run_method, with a ScriptedHost giving the answers and recording the
 * questions.
 */
#include <gtest/gtest.h>

#include "method_run.h"
#include "methods/delimited/misc_to_comma.h"

namespace tabrino {
namespace {

using testing::ScriptedHost;

TEST(MiscToComma, ReplacesEveryDelimiterAndQuotesTheEnds) {
    struct Case {
        std::string box, line, record;
    };
    // Matches are taken from the left without overlap: "aaa" split by "aa" is an empty field and
    // then "a". Quotes in the data are neither doubled nor removed, so say "hi" keeps its own
    // quotes inside the added ones. Only the spelling "Tab" means the tab character; "tab" is
    // three letters to search for. The last case gives explicit lengths because its zero byte
    // would otherwise end the string.
    const std::vector<Case> cases = {
        {"|", "a|b|c", "\"a\",\"b\",\"c\""},
        {"|", "a||b", "\"a\",\"\",\"b\""},
        {"|", "a|", "\"a\",\"\""},
        {"|", "|a", "\"\",\"a\""},
        {"Tab", "a\tb\t", "\"a\",\"b\",\"\""},
        {"\\", "C:\\x", "\"C:\",\"x\""},
        {"::", "a::b::c", "\"a\",\"b\",\"c\""},
        {"aa", "aaa", "\"\",\"a\""},
        {"|", "", "\"\""},
        {"::", "", "\"\""},
        {"|", "x", "\"x\""},
        {"|", "say \"hi\"|x", "\"say \"hi\"\",\"x\""},
        {"|", "|||", "\"\",\"\",\"\",\"\""},
        {"tab", "a\tb", "\"a\tb\""},
        {"tab", "atabb", "\"a\",\"b\""},
        {"\"", "a\"b\"", "\"a\",\"b\",\"\""},
        {"\",", "\"x\",\"y\"", "\"\"x\",\"\"y\"\""},
        {"longer than the line", "short", "\"short\""},
        {" , ", "a , b,c", "\"a\",\"b,c\""},
        {"|", std::string("\0\xe9|\xff", 4), std::string("\"\0\xe9\",\"\xff\"", 8)},
    };
    for (const auto& c : cases) {
        RecordWriter out = RecordWriter::to_memory();
        write_delimited_as_comma(c.line, delimiter_for(c.box), out);
        EXPECT_EQ(out.memory(), c.record + "\r\n") << c.box << " / " << c.line;
    }
}

TEST(MiscToComma, AsksAboutEmptyAndSpacedDelimitersInOrder) {
    const std::string empty_box = "Please specify the delimiter character(s).";
    const std::string spaces = "The delimiter includes spaces.  OK to proceed.";
    struct Case {
        std::string box;
        std::deque<Button> answers;
        std::vector<std::string> asked;
        bool runs;
    };
    // An empty box gets one message and ends the job. A box of blanks can go on, but only after
    // Yes to both questions in turn. "a b" raises no question, so a space between other characters
    // doesn't count, while one at either end does.
    const std::vector<Case> cases = {
        {"", {}, {empty_box}, false},
        {"   ", {Button::No}, {empty_box}, false},
        {"   ", {Button::Yes, Button::Cancel}, {empty_box, spaces}, false},
        {"   ", {Button::Yes, Button::Yes}, {empty_box, spaces}, true},
        {" |", {Button::Cancel}, {spaces}, false},
        {"| ", {Button::Yes}, {spaces}, true},
        {"a b", {}, {}, true},
        {"|", {}, {}, true},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        host.answers = c.answers;
        MiscToCommaJob job(c.box);
        auto r = testing::run_method(host, misc_to_comma_policy(), job, "x");
        EXPECT_EQ(host.texts(), c.asked) << "[" << c.box << "]";
        EXPECT_EQ(r.result.outcome == JobResult::Outcome::Completed, c.runs) << "[" << c.box << "]";
        EXPECT_EQ(r.written, c.runs ? "\"x\"\r\n" : "") << "[" << c.box << "]";
        for (const Message& m : host.asked) {
            EXPECT_EQ(m.icon, Icon::Exclamation);
            // The same text comes with different buttons: just Ok when the box is truly empty,
            // since there is nothing to go on with, and Yes, No and Cancel when it holds blanks.
            EXPECT_EQ(m.buttons, m.text == empty_box && c.box.empty() ? Buttons::Ok : Buttons::YesNoCancel);
        }
    }
}

TEST(MiscToComma, CountsEveryLineOfTheRun) {
    ScriptedHost host;
    MiscToCommaJob job("Tab");
    // The empty middle line is a record too: it is written as one empty quoted field and brings
    // the count to 3, both in the result and as shown to the host.
    auto r = testing::run_method(host, misc_to_comma_policy(), job, "a\tb\r\n\r\nc");
    EXPECT_EQ(r.written, "\"a\",\"b\"\r\n\"\"\r\n\"c\"\r\n");
    EXPECT_EQ(r.result.count, 3u);
    EXPECT_EQ(host.count, 3u);
}

} // namespace
} // namespace tabrino
