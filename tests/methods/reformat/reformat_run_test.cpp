#include <gtest/gtest.h>

#include "support/split_line.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "methods/reformat/reformat_run.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::split_line;

void write_path(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

using testing::read_file;
using testing::TempDir;

// The shared scripted host, accepting once its script is used up, pressing Stop
// at a chosen yield, and recording what the run shows besides boxes.
class ScriptHost final : public testing::ScriptedHost, public ReformatView {
public:
    ScriptHost() {
        accept_unscripted = true;
        on_yield = [this](testing::ScriptedHost&) {
            if (yields == stop_at_yield)
                stop = StopState::Requested;
        };
    }
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    void show_stop_button(bool visible) override { stop_button.push_back(visible); }
    void hide_progress() override { ++progress_hidden; }

    int stop_at_yield = -1;
    std::vector<bool> stop_button;
    int progress_hidden = 0;
};

class ReformatRunTest : public ::testing::Test {
protected:
    // The grid as Open ASCII file leaves it for the source's first record.
    std::vector<SpecRow> sampled(const std::string& first_line) {
        std::vector<Field> fields;
        split_line(first_line, fields);
        return sampled_rows(fields);
    }
    JobResult run(const std::string& source_bytes, std::vector<SpecRow> rows) {
        write_path(source, source_bytes);
        ReformatRequest request{source, output, std::move(rows), FormatLocale::plain()};
        return session.run(host, request, &host);
    }
    std::string end_message() const {
        return "The converted file has been saved in " + output + ".  You can view it from the File menu.";
    }

    TempDir dir;
    std::string source = dir.path("in.csv");
    std::string output = (dir.root().string() + "/") + "TEMP.TXT";
    ScriptHost host;
    ReformatSession session;
};

TEST_F(ReformatRunTest, ConvertsEveryRecordAndEndsWithItsMessage) {
    const std::string first = "\"Smith\",\"Anne\",42,\"12 Elm St\"";
    std::vector<SpecRow> rows = sampled(first);
    rows[0].format = "Upper Case";
    JobResult r = run(first + "\r\n   \r\n\r\n\"Lee\",\"Bo\r\nb\",007\r\nx", rows);
    EXPECT_EQ(r.outcome, JobResult::Outcome::Completed);
    EXPECT_EQ(r.count, 3u);
    // Blank lines give nothing, a continued field keeps its line break, a record
    // with fewer fields gets empty quoted values.
    EXPECT_EQ(read_file(output), "\"SMITH\",\"Anne\",42,\"12 Elm St\"\r\n"
                                 "\"LEE\",\"Bo\r\nb\",007,\"\"\r\n"
                                 "\"X\",\"\",\"\",\"\"\r\n");
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text, end_message());
    EXPECT_EQ(host.asked[0].buttons, Buttons::Ok);
    EXPECT_EQ(host.asked[0].title, "");
    EXPECT_EQ(host.stop_button, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.progress_hidden, 1);
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(session.last_row(), 4u);
}

TEST_F(ReformatRunTest, QuotingFollowsTheRowsOwnPosition) {
    std::vector<SpecRow> rows(2 + kEmptyRowsAfterSample);
    rows[0] = {"2  Name", "", ""};
    rows[1] = {"1  Age", "", ""};
    rows[2] = {"", "[1]-[2]", ""};
    rows[3] = {"1  Age", "", "Alpha"};
    rows[4] = {"", "1250", "Decimalize"};
    run("42,\"Anne\"\r\n", rows);
    EXPECT_EQ(read_file(output), "\"Anne\",\"42\",\"42-Anne\",\"42\",\"12.5\"\r\n");
}

TEST_F(ReformatRunTest, AsksBeforeAppendingToANonEmptyOutput) {
    write_path(output, "old\r\n");
    host.answers = {Button::No};
    JobResult r = run("a\r\n", sampled("a"));
    EXPECT_EQ(r.outcome, JobResult::Outcome::Refused);
    EXPECT_EQ(read_file(output), "old\r\n");
    ASSERT_EQ(host.asked.size(), 1u);
    const Message& q = host.asked[0];
    EXPECT_EQ(q.text, output + " is not empty.  OK to append?  To delete the file, choose Delete "
                               "from the File menu.");
    EXPECT_EQ(q.title, "TEMP.TXT");
    EXPECT_EQ(q.buttons, Buttons::YesNoCancel);
    EXPECT_EQ(q.icon, Icon::Exclamation);
    EXPECT_TRUE(host.stop_button.empty());

    host.asked.clear();
    r = run("a\r\n", sampled("a"));
    EXPECT_EQ(r.outcome, JobResult::Outcome::Completed);
    EXPECT_EQ(read_file(output), "old\r\n\"a\"\r\n");
    EXPECT_EQ(host.texts().back(), end_message());
}

TEST_F(ReformatRunTest, StopAsksBeforeEachRecordUntilYes) {
    // Yields: one before each record, one after each field.
    host.stop_at_yield = 3; // before the second record
    host.answers = {Button::No, Button::Cancel, Button::Yes};
    JobResult r = run("1\r\n2\r\n3\r\n4\r\n5\r\n", sampled("1"));
    EXPECT_EQ(r.outcome, JobResult::Outcome::Stopped);
    EXPECT_EQ(read_file(output), "1\r\n2\r\n3\r\n");
    std::vector<std::string> expected(3, "OK to abort the process?");
    EXPECT_EQ(host.texts(), expected);
    EXPECT_EQ(host.asked[0].title, "Stop");
    EXPECT_EQ(host.asked[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(host.asked[0].icon, Icon::Question);
    EXPECT_EQ(host.stop, StopState::None); // Yes clears the request
    EXPECT_EQ(host.progress_hidden, 1);
}

TEST_F(ReformatRunTest, AStopLeftSetByTheLastRunIsClearedAtTheNextStart) {
    host.stop_at_yield = 1;
    host.answers = {Button::No, Button::No};
    run("1\r\n2\r\n", sampled("1"));
    EXPECT_EQ(host.stop, StopState::Requested);
    host.asked.clear();
    host.stop_at_yield = -1;
    std::remove(output.c_str());
    JobResult r = run("3\r\n", sampled("3"));
    EXPECT_EQ(r.outcome, JobResult::Outcome::Completed);
    EXPECT_EQ(host.texts(), std::vector<std::string>{end_message()});
}

TEST_F(ReformatRunTest, ProgressEveryFifthWrittenRecord) {
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "ab\r\n";
    run(text + "\r\n", sampled("ab"));
    // After records 5 and 10: the offset of the next byte (from 1) of the source's length.
    using P = std::pair<std::uint64_t, std::uint64_t>;
    EXPECT_EQ(host.progress_calls, (std::vector<P>{{20, 50}, {40, 50}}));

    host.progress_calls.clear();
    run("a\r\nb\r\n", sampled("a"));
    EXPECT_TRUE(host.progress_calls.empty());
}

TEST_F(ReformatRunTest, FailuresEndTheRunAndKeepWhatWasWritten) {
    struct Case {
        const char* source;
        SpecRow row;
        const char* message;
        const char* written;
    };
    const Case cases[] = {
        {"\"1\"\r\n\"Anne\"\r\n", {"", "", "Numeric"},
         "Non-numeric field in numeric designated field (Anne)", "1\r\n"},
        {"\"1\"\r\n\"\"\r\n", {"", "", "Numeric"}, "Non-numeric field in numeric designated field ()",
         "1\r\n"},
        {"a\r\nb,c,d\r\n", {}, "A source record has 3 fields; this spec takes records "
                               "of at most 2 fields.", "\"a\"\r\n"},
        {"a\r\n\"b,\r\nnever closed", {}, "The source file ended inside a quoted field", "\"a\"\r\n"},
        {"a\r\n", {"x  Name", "", ""}, "The Destination Lineup \"x  Name\" in row 1 does not begin "
                                       "with a field number followed by a space.", ""},
        {"a\r\n", {"", "[3]", ""}, "refers to a field outside the record (records have fields 1 to 2)",
         ""},
        {"a\r\n", {"", "", "Truncate=abc"}, "whole number (row 1).", ""},
    };
    for (const Case& c : cases) {
        std::remove(output.c_str());
        host.asked.clear();
        std::vector<SpecRow> rows(1 + kEmptyRowsAfterSample);
        if (!c.row.empty())
            rows[0] = c.row;
        else
            rows[0] = {"1  a", "", ""};
        JobResult r = run(c.source, rows);
        EXPECT_EQ(r.outcome, JobResult::Outcome::Failed) << c.message;
        EXPECT_EQ(read_file(output), c.written) << c.message;
        ASSERT_EQ(host.asked.size(), 1u) << c.message;
        EXPECT_NE(host.asked[0].text.find(c.message), std::string::npos) << host.asked[0].text;
        EXPECT_EQ(host.asked[0].icon, Icon::Exclamation);
        EXPECT_EQ(host.progress_hidden, 0);
        EXPECT_EQ(host.stop_button.back(), false);
    }
}

TEST_F(ReformatRunTest, ARecordWithoutAnyFieldEndsTheRun) {
    JobResult r = run("a\r\n", std::vector<SpecRow>(1)); // the grid before any sample
    EXPECT_EQ(r.outcome, JobResult::Outcome::Failed);
    EXPECT_NE(host.texts().at(0).find("No row of the spec gives a field"), std::string::npos);
}

TEST_F(ReformatRunTest, AMaskErrorIsShownAndTheRunGoesOn) {
    std::vector<SpecRow> rows(2 + kEmptyRowsAfterSample);
    rows[0] = {"", "", "MASK=[x]"};
    rows[1] = {"2  n", "", ""};
    run("ab,1\r\ncd,2\r\n", rows);
    EXPECT_EQ(read_file(output), "\"\",1\r\n\"\",2\r\n");
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"Error in ab", "Error in cd", end_message()}));
}

TEST_F(ReformatRunTest, RefusesBadFilesBeforeAnyQuestion) {
    write_path(output, "old\r\n");
    ReformatRequest missing{dir.path("none.csv"), output, sampled("a"), FormatLocale::plain()};
    EXPECT_EQ(session.run(host, missing, &host).outcome, JobResult::Outcome::Refused);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_NE(host.asked[0].text.find("Cannot open the source file"), std::string::npos);

    host.asked.clear();
    ReformatRequest same{output, output, sampled("a"), FormatLocale::plain()};
    EXPECT_EQ(session.run(host, same, &host).outcome, JobResult::Outcome::Refused);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Destination and Source files must have different names."});
    EXPECT_EQ(read_file(output), "old\r\n");
}

// The preview shows what Execute would write, record for record, and stops where
// a run would stop, with the run's reason.
TEST_F(ReformatRunTest, PreviewShowsWhatTheRunWouldWrite) {
    struct Case {
        std::string source;
        SpecRow row;
        std::string failure; // empty when the run reaches the end
    };
    const Case cases[] = {
        {"\"Smith\",42\r\n\r\n   \r\n\"Lee\",\"Bo\r\nb\"\r\nab,7\r\n", {"", "", "Upper Case"}, ""},
        {"ab,1\r\ncd,2\r\n", {"", "", "MASK=[x]"}, ""},
        {"\"1\",2\r\n\"Anne\",3\r\n4,5\r\n", {"", "", "Numeric"}, "Non-numeric field in numeric designated field (Anne)"},
        {"a,1\r\n\"b,\r\nnever closed", {}, "The source file ended inside a quoted field"},
    };
    for (const Case& c : cases) {
        std::vector<SpecRow> rows = sampled("a,b");
        if (!c.row.empty())
            rows[0] = c.row;
        std::remove(output.c_str());
        host.asked.clear();
        run(c.source, rows);

        ReformatRequest request{source, output, rows, FormatLocale::plain()};
        std::vector<PreviewRecord> preview = preview_records(request, 0, 10);
        std::string joined;
        std::vector<std::string> notices;
        for (const PreviewRecord& p : preview) {
            if (p.failure.empty())
                joined += p.text + "\r\n";
            notices.insert(notices.end(), p.notices.begin(), p.notices.end());
        }
        EXPECT_EQ(joined, read_file(output)) << c.source;
        ASSERT_FALSE(preview.empty());
        if (c.failure.empty()) {
            EXPECT_EQ(preview.back().failure, "");
            EXPECT_EQ(host.texts().back(), end_message());
        } else {
            EXPECT_NE(preview.back().failure.find(c.failure), std::string::npos) << preview.back().failure;
        }
        // The mask messages the run showed, in order.
        std::vector<std::string> shown;
        for (const std::string& t : host.texts())
            if (t.rfind("Error in ", 0) == 0)
                shown.push_back(t);
        EXPECT_EQ(notices, shown);
    }

    write_path(source, "1\r\n2\r\n3\r\n4\r\n");
    ReformatRequest request{source, output, sampled("a"), FormatLocale::plain()};
    EXPECT_EQ(preview_records(request, 0, 3).size(), 3u);
    request.source = dir.path("gone.csv");
    std::vector<PreviewRecord> gone = preview_records(request, 0, 10);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_NE(gone[0].failure.find("Cannot open the source file"), std::string::npos);
}

TEST_F(ReformatRunTest, EmptySourceWritesNothingAndStillEnds) {
    JobResult r = run("", sampled("a"));
    EXPECT_EQ(r.outcome, JobResult::Outcome::Completed);
    EXPECT_EQ(read_file(output), "");
    EXPECT_EQ(host.texts(), std::vector<std::string>{end_message()});
}

// The command line keeps only the rows its spec file fills and the number of
// sampled fields: every record comes out as from the whole grid, failures too.
TEST(RecordBuilderShortGrid, BuildsWhatTheWholeGridBuilds) {
    const FormatLocale locale = FormatLocale::plain();
    const std::vector<std::string> first = {"Id", "Name", "City", "Zip"};
    struct Case {
        const char* name;
        std::vector<SpecRow> spec; // the spec file's lines
    };
    const Case specs[] = {
        {"no lines", {}},
        {"reordered, formatted, merged", {{"3  City", "", "Upper Case"}, {"", "[2] of [3]", ""}, {"1  Id", "", "Numeric"}}},
        {"an empty line over a sampled row", {{"2  Name", "", ""}, {"", "", ""}}},
        {"past the sampled rows", {{}, {}, {}, {}, {}, {"4  Zip", "", "MASK=[1]-[2]"}, {"", "x", ""}}},
        {"a row naming no field", {{"Zip", "", ""}}},
    };
    const char* records[] = {"1,\"Ann\",\"Oslo\",0150", "x,,\"Rome\"", "7", "\"8\",\"Bo\",\"Ny\",123,9,9",
                             "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25"};
    for (const Case& c : specs) {
        std::vector<SpecRow> whole = sampled_rows(first);
        std::copy(c.spec.begin(), c.spec.end(), whole.begin());
        const std::size_t last = last_spec_row(whole, 0);
        ASSERT_EQ(last_spec_row(c.spec, 0, first.size()), last) << c.name;
        RecordBuilder from_whole(whole, last, locale);
        RecordBuilder from_short(c.spec, last, locale, false, first.size());
        for (const char* text : records) {
            SourceRecord record;
            ASSERT_EQ(split_line(text, record.fields), SplitResult::Ok);
            TextBuffer a, b;
            std::string message_a, message_b;
            EXPECT_EQ(from_whole.build(record, a, message_a), from_short.build(record, b, message_b))
                << c.name << ": " << text;
            EXPECT_EQ(a.view(), b.view()) << c.name << ": " << text;
            EXPECT_EQ(message_a, message_b) << c.name << ": " << text;
        }
    }
}


// Building a record in place gives build()'s bytes, or leaves the record to
// build() when it ends the run, has a mask error or does not fit: on every kind
// of row, records quoted and not, 8-bit and UTF-8, and room cut at random. It
// stores nothing beyond the slack a pass leaves past its limit.
TEST(RecordBuilderInPlace, BuildsWhatBuildBuildsOrLeavesTheRecord) {
    std::mt19937 rng(20261218);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const char* formats[] = {"", "", "Upper Case", "Lower Case", "Proper Case", "All Trim", "Left Trim",
                             "Right Trim", "Alpha", "Numeric", "Blank", "Truncate=3", "Decimalize",
                             "MASK=[1]-[2]", "MASK=[0]", "MASK=[2] of the [1]st and [3]", "#,##0.00",
                             "mm/dd/yy", "Truncate=x"};
    const char* lineups[] = {"", "", "1 a", "2 b", "3 c", "5 e", "9 i"};
    const char* texts[] = {"", "", "[1] [2]", "x[3]y", "[2],[4]", "  "};
    const char* values[] = {"7", "-1.5", "12,5", "\"ann  lee\"", "\"\"", "", "4/13/1999", "\"32991.64\"",
                            "x y", "\"zo\xC3\xAB\"", "\"a,b\"", "0150", "12.", "1.5e3", "2.5.1", "12 ",
                            "3x", "32991.64", "12/30", "1234567890123456.5", "88642"};
    const FormatLocale locale = FormatLocale::plain();
    for (int i = 0; i < 400; ++i) {
        std::vector<SpecRow> rows(pick(6) + 1);
        for (SpecRow& row : rows) {
            row.lineup = lineups[pick(std::size(lineups))];
            row.text = texts[pick(std::size(texts))];
            row.format = formats[pick(std::size(formats))];
        }
        const bool utf8 = pick(2) == 0;
        // Now and then a short grid: four sampled fields past its rows.
        const std::size_t sampled = pick(3) == 0 ? 4 : 0;
        RecordBuilder builder(rows, last_spec_row(rows, 3, sampled), locale, utf8, sampled);
        for (int k = 0; k < 20; ++k) {
            std::string line = values[pick(std::size(values))];
            for (std::size_t f = pick(6); f > 0; --f)
                line += std::string(",") + values[pick(std::size(values))];
            SourceRecord whole;
            ASSERT_EQ(split_line(line, whole.fields), SplitResult::Ok) << line;
            TextBuffer expected;
            std::string message;
            const bool built = builder.build(whole, expected, message) && builder.mask_errors().empty();
            // The line with room after it to read past, as a pass has.
            std::string source = line + std::string(40, ',');
            LineRecord record;
            ASSERT_TRUE(record.split(std::string_view(source.data(), line.size()), source.data() + source.size(),
                                     builder.capacity()));
            const std::size_t room = pick(2) == 0 ? 4096 : pick(expected.size() + 4);
            constexpr std::size_t kSlack = RecordWriter::kStoreSlack;
            std::string out(room + kSlack + 16, '\x7F');
            char* const end = builder.build_in_place(record, out.data(), out.data() + room);
            EXPECT_EQ(out.substr(room + kSlack), std::string(16, '\x7F')) << line;
            if (end == nullptr) {
                EXPECT_TRUE(!built || room < 4096) << line;
                continue;
            }
            ASSERT_TRUE(built) << line;
            EXPECT_EQ(std::string_view(out.data(), static_cast<std::size_t>(end - out.data())), expected.view())
                << line;
        }
    }
}


// A host that takes no call per record (the command line's) converts many
// lines in one pass; it must write, count, show and end as the window's run
// does: on numbers, dates, padded names and stray bytes, with blank lines,
// quoted fields that go on, lines too long for a pass, records that end the
// run and mask errors; by both line-end rules, on Western and UTF-8 text.
TEST(ReformatRuns, RunsOfLinesGiveTheWindowsRun) {
    std::mt19937 rng(20261217);
    bool utf8 = false;
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    auto field = [&]() -> std::string {
        switch (pick(7)) {
        case 0: return std::to_string(pick(100000));
        case 1: return std::to_string(pick(100000)) + "." + std::to_string(pick(100));
        case 2: return std::to_string(pick(14)) + "/" + std::to_string(pick(32)) + "/" + std::to_string(1900 + pick(130));
        case 3:
            return "\"" + std::string(pick(3), ' ') + (utf8 ? "zoë  åsa" : "ann  lee") + std::string(pick(2), ' ') + "\"";
        case 4: return "";
        case 5: return "\"a,b\"";
        default: {
            // Never a quote first: a quoted field that never ends would take the rest.
            std::string s = "x";
            for (std::size_t k = pick(12); k > 0; --k)
                s += "x9 ./-\"q"[pick(8)];
            return s;
        }
        }
    };
    auto source = [&](std::size_t records) {
        std::string text;
        for (std::size_t i = 0; i < records; ++i) {
            if (pick(40) == 0) {
                text += pick(2) == 0 ? "\r\n" : "   \r\n";
                continue;
            }
            std::string line;
            for (std::size_t k = pick(8); k > 0; --k)
                line += field() + ",";
            line += field();
            if (pick(300) == 0)
                line += ",\"" + std::string(3000, 'w') + "\"";
            if (pick(60) == 0)
                line += ",\"goes\r\non\"";
            // Now and then an LF alone or a CR alone.
            text += line + (pick(30) == 0 ? (pick(2) == 0 ? "\n" : "\r") : "\r\n");
        }
        return text;
    };
    std::vector<std::vector<SpecRow>> specs = {
        {{"1  Id", "", ""}, {"3  Last", "", "Upper Case"}, {"2  First", "", "All Trim"}, {"", "[2] [3], [5]", ""},
         {"7  Amount", "", "#,##0.00"}, {"6  Date", "", "mm/dd/yy"}, {"5  Zip", "", "MASK=[1][2]-[3][4][5]"},
         {"4  Address", "", ""}, {"", "", ""}, {"3  Again", "", "dd.mm.yyyy"}},
        // A quoted value that is no number ends the run under Numeric.
        {{"1 a", "", "Numeric"}, {"2 b", "", "Proper Case"}, {"", "", ""}, {"", "", ""}, {"", "", ""},
         {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"10 j", "", ""}},
        // A mask of character 0 errs on every record, and the run goes on.
        {{"1 a", "", "MASK=[0]"}, {"2 b", "", "Lower Case"}, {"", "", ""}, {"", "", ""}, {"", "", ""},
         {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"10 j", "", ""}},
        // Records many times their lines: passes run out of room.
        {{"1 a", "[1][2][1][2][1][2][1][2][1][2][1][2][1][2][1][2]", ""}, {"2 b", "[2][1][2][1][2][1][2][1][2][1][2][1][2][1][2][1]", "Upper Case"},
         {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"10 j", "", ""}},
    };
    // Records of up to 20 fields: a lone CR or LF that the line-end rule does
    // not take joins two lines into one record.
    for (std::vector<SpecRow>& rows : specs) {
        rows.resize(19);
        rows.push_back({"20 t", "", ""});
    }
    for (std::size_t c = 0; c < specs.size() * 4; ++c) {
        const std::size_t s = c / 4;
        utf8 = c % 2 == 1;
        const TextChoice text{EncodingChoice::Automatic, c % 4 < 2 ? LineEndsChoice::CR : LineEndsChoice::LF};
        TempDir dir;
        const std::string src = dir.write("in.csv", source(4000));
        JobResult result[2];
        std::string written[2];
        std::vector<std::string> shown[2];
        std::optional<std::uint64_t> count[2];
        for (int way = 0; way < 2; ++way) {
            testing::ScriptedHost host;
            host.accept_unscripted = true;
            if (way == 1)
                host.calls = {false, false, false, false};
            // One output name: the end message names it.
            const std::string out = dir.path("out.txt");
            ReformatSession session;
            result[way] = session.run(host, ReformatRequest{src, out, specs[s], FormatLocale::plain(), text});
            written[way] = read_file(out);
            std::filesystem::remove(out);
            shown[way] = host.texts();
            count[way] = host.count;
        }
        EXPECT_EQ(result[1].outcome, result[0].outcome) << c;
        EXPECT_EQ(result[1].text, result[0].text) << c;
        EXPECT_EQ(result[0].text.utf8(), utf8) << c;
        EXPECT_EQ(result[1].failure, result[0].failure) << c;
        EXPECT_EQ(count[1], count[0]) << c;
        EXPECT_EQ(shown[1], shown[0]) << c;
        EXPECT_EQ(written[1], written[0]) << c;
        // Enough written to have crossed passes and records left to the frame
        // (the Numeric spec ends at the first quoted word).
        if (s != 1) {
            EXPECT_GT(written[0].size(), 30'000U) << c;
        }
    }
}

} // namespace
} // namespace tabrino
