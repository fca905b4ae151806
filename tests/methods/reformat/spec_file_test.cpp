/*
 * Checks how the rows of a spec grid are written to and read from a tab-separated file, and also
 * covers the format list, the sampling of a source's first record and the choice of the last row
 * in use. The file tests work in a TempDir of their own, put exact bytes on disk and compare whole
 * rows or bytes, so blanks and line ends count. Grids are often prefilled with marker values
 * before a read, which tells a row the reader cleared from one it left alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "methods/reformat/spec_file.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

// Binary mode puts \r\n and a lone \n on disk exactly as spelled. The stream is a temporary, so it
// is flushed and closed by the end of the statement, before a test reads the file.
void write_path(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

using testing::read_file;
using testing::TempDir;

TEST(SpecFile, WritesEveryRowAndReadsItBackUnchanged) {
    TempDir dir;
    std::vector<Field> sample{{"Code", false}, {"Name", true}, {"City", true}};
    std::vector<SpecRow> rows = sampled_rows(sample);
    ASSERT_EQ(rows.size(), 22u); // a grid of 23 rows counting its caption
    rows[0] = {"2  Name", "", "Upper Case"};
    rows[1] = {"", "USA", ""};
    rows[2] = {"", " [1] and  [3] ", "MASK=[1]"};
    std::string path = dir.path("spec.asc");
    ASSERT_EQ(write_spec_file(path, rows), "");

    std::string bytes = read_file(path);
    std::string expected = "2  Name\t\tUpper Case\r\n\tUSA\t\r\n\t [1] and  [3] \tMASK=[1]\r\n";
    // The 22 rows less the three set above leave 19 empty ones. They are written too, each as two
    // tabs and a line end, so the file has one line per grid row.
    for (int i = 0; i < 19; ++i)
        expected += "\t\t\r\n";
    EXPECT_EQ(bytes, expected);

    // Prefilled so that equality proves the read overwrote every cell, including those that are
    // empty in the file.
    std::vector<SpecRow> back(rows.size(), SpecRow{"x", "y", "z"});
    EXPECT_EQ(read_spec_file(path, back), SpecFileRead::Filled);
    EXPECT_EQ(back, rows);
    ASSERT_EQ(write_spec_file(path, back), "");
    EXPECT_EQ(read_file(path), expected);
}

TEST(SpecFile, ReadKeepsLaterRowsAndStopsWhenTheGridIsFull) {
    TempDir dir;
    std::string path = dir.path("s.asc");
    // Five lines of uneven shape: missing columns become empty cells, a fourth column is dropped,
    // a blank line clears its row, and the last line counts although nothing ends it. Rows past
    // the fifth keep what they held.
    write_path(path, "1  Code\r\na\tb\tc\textra\r\n\t\tLower Case\r\n\r\nlast");
    std::vector<SpecRow> rows(8, SpecRow{"old", "old", "old"});
    EXPECT_EQ(read_spec_file(path, rows), SpecFileRead::Filled);
    EXPECT_EQ(rows[0], (SpecRow{"1  Code", "", ""}));
    EXPECT_EQ(rows[1], (SpecRow{"a", "b", "c"}));
    EXPECT_EQ(rows[2], (SpecRow{"", "", "Lower Case"}));
    EXPECT_EQ(rows[3], (SpecRow{}));
    EXPECT_EQ(rows[4], (SpecRow{"last", "", ""}));
    EXPECT_EQ(rows[5], (SpecRow{"old", "old", "old"}));

    // Five lines do not fit two rows. The rows that exist are still filled, and the result tells
    // the caller that something was left out.
    std::vector<SpecRow> small(2);
    EXPECT_EQ(read_spec_file(path, small), SpecFileRead::TooLong);
    EXPECT_EQ(small[1], (SpecRow{"a", "b", "c"}));

    // A file that cannot be opened must leave the grid as it was.
    std::vector<SpecRow> untouched(2, SpecRow{"k", "", ""});
    EXPECT_EQ(read_spec_file(dir.path("missing.asc"), untouched), SpecFileRead::Unreadable);
    EXPECT_EQ(untouched[0].lineup, "k");
}

TEST(SpecFile, LinesEndedByLineFeedsAloneAreLines) {
    TempDir dir;
    std::string path = dir.path("lf.asc");
    // Each \xE9 escape ends where it should because neither t nor a backslash is a hex digit; a
    // following letter from a to f would be taken into the escape.
    write_path(path, "2  Name\t\tUpper Case\n\tUSA\t\n\xE9t\xE9\t\t\n\t\t\nlast");
    std::vector<SpecRow> rows(6, SpecRow{"old", "", ""});
    EXPECT_EQ(read_spec_file(path, rows), SpecFileRead::Filled);
    EXPECT_EQ(rows[0], (SpecRow{"2  Name", "", "Upper Case"}));
    EXPECT_EQ(rows[1], (SpecRow{"", "USA", ""}));
    EXPECT_EQ(rows[2], (SpecRow{"\xE9t\xE9", "", ""})); // bytes above 0x7F as they are
    EXPECT_EQ(rows[3], (SpecRow{}));
    EXPECT_EQ(rows[4], (SpecRow{"last", "", ""}));
    EXPECT_EQ(rows[5], (SpecRow{"old", "", ""}));
}

TEST(SpecFile, CountsWhatALongerFileHeldBeyondTheGrid) {
    TempDir dir;
    std::string path = dir.path("long.asc");
    // Lines a and b fill the grid. Three lines lie beyond it, of which only the one with kept? has
    // text, and the final line end does not open a sixth.
    write_path(path, "a\t\t\r\nb\t\t\r\n\t\t\r\n\tkept?\t\r\n\t\t\r\n");
    std::vector<SpecRow> rows(2);
    SpecFileBeyond beyond;
    EXPECT_EQ(read_spec_file(path, rows, &beyond), SpecFileRead::TooLong);
    EXPECT_EQ(beyond.lines, 3u);
    EXPECT_EQ(beyond.filled_lines, 1u);
}

TEST(SpecFile, ReadIntoAShortGridAddsARowPerLineUpToTheGridsRows) {
    TempDir dir;
    std::string path = dir.path("s.asc");
    write_path(path, "1  Code\r\na\tb\tc\r\n\t\t\r\n\tmore\t\r\n");
    // Unlike read_spec_file, which keeps the grid's size and its later rows, read_spec_lines
    // leaves as many rows as there are lines: nine stale rows become four.
    std::vector<SpecRow> rows(9, SpecRow{"old", "", ""});
    EXPECT_EQ(read_spec_lines(path, rows, 20), SpecFileRead::Filled);
    EXPECT_EQ(rows, (std::vector<SpecRow>{{"1  Code", "", ""}, {"a", "b", "c"}, {}, {"", "more", ""}}));

    SpecFileBeyond beyond;
    // With a limit of two rows, the empty third line and the fourth with more are the two beyond,
    // one of them filled.
    EXPECT_EQ(read_spec_lines(path, rows, 2, &beyond), SpecFileRead::TooLong);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(beyond.lines, 2u);
    EXPECT_EQ(beyond.filled_lines, 1u);
}

TEST(SpecFile, WriteReportsAFailure) {
    TempDir dir;
    std::string message = write_spec_file(dir.path("no/such/folder/x.asc"), {SpecRow{}});
    EXPECT_NE(message.find("Cannot create the spec file"), std::string::npos);
    // On Linux /dev/full can be opened but refuses the data with a no-space error, so this failure
    // shows only once bytes are written out, not at opening.
    EXPECT_NE(write_spec_file("/dev/full", {SpecRow{"1  A", "", ""}}), "");
}

TEST(FormatCatalogue, BuiltInEntriesThenFormatsFile) {
    TempDir dir;
    // Without a Formats.txt the list is the built-in entries alone, 0 to 18, the last of them
    // empty. Entries from a file therefore start at 19.
    std::vector<std::string> list = format_catalogue((dir.root().string() + "/"));
    ASSERT_EQ(list.size(), 19u);
    EXPECT_EQ(list[0], "(none)");
    EXPECT_EQ(list[10], "Truncate");
    EXPECT_EQ(list[16], "#,##0.00");
    EXPECT_EQ(list[17], "Decimalize");
    EXPECT_EQ(list[18], "");
    // The blank middle line stays as an empty entry, so three lines make 19 + 3 = 22.
    write_path(dir.path("Formats.txt"), "MASK=[1]\r\n\r\n0.0%\r\n");
    list = format_catalogue((dir.root().string() + "/"));
    ASSERT_EQ(list.size(), 22u);
    EXPECT_EQ(list[19], "MASK=[1]");
    EXPECT_EQ(list[20], "");
    EXPECT_EQ(list[21], "0.0%");
}

TEST(FormatCatalogue, ReadsEachFolderInTurn) {
    TempDir dir;
    std::filesystem::create_directory(dir.path("a"));
    std::filesystem::create_directory(dir.path("b"));
    write_path(dir.path("a/Formats.txt"), "first\r\n");
    write_path(dir.path("b/Formats.txt"), "second\r\n");
    // A folder without the file adds nothing and does not end the walk: 19 built-in entries and
    // one line from each of a and b give 21, in the order the folders are passed.
    std::vector<std::string> list = format_catalogue(std::vector<std::string>{
        dir.path("a") + "/", dir.path("missing") + "/", dir.path("b") + "/"});
    ASSERT_EQ(list.size(), 21u);
    EXPECT_EQ(list[19], "first");
    EXPECT_EQ(list[20], "second");
}

TEST(Sampling, FirstRecordOrItsFailure) {
    TempDir dir;
    std::vector<std::string> fields{"stale"};
    std::string error;
    // The quoted comma and line end belong to their fields, so the first record covers two
    // physical lines and x starts the next one. The stale entry must be replaced, not added to.
    ASSERT_EQ(sample_first_record(dir.write("ok.csv", "1,\"Smith, Anne\",\"two\r\nlines\"\r\nx\r\n"),
                                    fields, error),
              Sample::Ok);
    EXPECT_EQ(fields, (std::vector<std::string>{"1", "Smith, Anne", "two\r\nlines"}));
    EXPECT_EQ(sampled_rows(fields)[1].lineup, "2  Smith, Anne");
    // The name is cut: of its 13 characters 12 remain after the number and two blanks, 15
    // characters in all.
    EXPECT_EQ(lineup_list_entry(2, "Customer name"), "2  Customer nam");

    struct Case {
        const char* name;
        const char* bytes; // nullptr: no such file
        const char* message;
        Sample result;
    };
    for (const Case& c : {Case{"missing.csv", nullptr, "Cannot open the source file", Sample::CannotOpen},
                          Case{"empty.csv", "", "is empty.", Sample::Unread},
                          Case{"open.csv", "a,\"never closed\r\n", "ended inside a quoted field", Sample::Unread}}) {
        std::string path = c.bytes != nullptr ? dir.write(c.name, c.bytes) : dir.path(c.name);
        // Set again for each case, because a failed sample must leave the caller's fields alone.
        fields = {"kept"};
        EXPECT_EQ(sample_first_record(path, fields, error), c.result) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(fields, (std::vector<std::string>{"kept"}));
    }
}

TEST(SpecModel, LastRowAndCapacity) {
    // No sampled count is passed here, so it follows from the grid's size less the empty rows: 3
    // for this grid, and 0 rather than a wrapped negative for the single row at the end.
    std::vector<SpecRow> rows(3 + kEmptyRowsAfterSample);
    EXPECT_EQ(last_spec_row(rows, 0), 3u);  // never below the sampled count
    EXPECT_EQ(last_spec_row(rows, 7), 7u);  // no row filled: the previous run's L
    rows[9].format = "Upper Case";
    EXPECT_EQ(last_spec_row(rows, 0), 3u);  // the Format column is not looked at
    rows[9].text = "x";
    // Index 9 is row 10 counted from one. Once a row past the sample has text, the previous run's
    // 12 no longer matters.
    EXPECT_EQ(last_spec_row(rows, 12), 10u);
    EXPECT_EQ(last_spec_row(std::vector<SpecRow>(1), 0), 0u);
}

// A short grid: `rows` and then the sampled rows it leaves out.
TEST(SpecModel, LastRowOfAShortGrid) {
    const std::vector<SpecRow> none;
    EXPECT_EQ(last_spec_row(none, 0, 5), 5u);  // the sampled rows left out are filled
    EXPECT_EQ(last_spec_row(none, 9, 5), 5u);
    EXPECT_EQ(last_spec_row(none, 9, 0), 9u);  // nothing filled: the previous run's L
    // With five sampled rows and two present, rows 3 to 5 count as filled and give 5. With one
    // sampled row, only the first of the two is filled, which gives 1.
    const std::vector<SpecRow> two = {{"1  A", "", ""}, {}};
    EXPECT_EQ(last_spec_row(two, 0, 5), 5u);
    EXPECT_EQ(last_spec_row(two, 0, 1), 1u);
    std::vector<SpecRow> past(8);
    past[6].text = "x";
    EXPECT_EQ(last_spec_row(past, 0, 3), 7u);
    past[6].text.clear();
    EXPECT_EQ(last_spec_row(past, 4, 3), 4u);  // every sampled row overwritten by an empty one
    EXPECT_EQ(last_spec_row(past, 0, 3), 3u);  // never below n
}

} // namespace
} // namespace tabrino
