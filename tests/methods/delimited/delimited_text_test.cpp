/*
 * Five conversions are wrapped as Method values, so one table can send sources through different
 * jobs and compare the bytes written. The run helper builds a new directory for every call, writes
 * the source and, if asked, an earlier destination, then collects the result and the file. Host
 * answers are set up by each test before it calls run, since questions may come up during the job.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "methods/delimited/combine_records.h"
#include "methods/delimited/html_rows.h"
#include "methods/delimited/misc_to_comma.h"
#include "methods/delimited/tab_to_comma.h"
#include "methods/delimited/vertical_listing.h"
#include "support/sample_text.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

// The delimited conversions on LF-only, UTF-8 and UTF-16 files and with text
// typed for a Western file: byte-exact, with line ends and marks as read.

namespace tabrino {
namespace {

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

using testing::kBom;
using testing::kEuro;
using testing::kEmoji;

// One method: runs a fresh job of it under its window's policy.
struct Method {
    const char* name;
    std::function<JobResult(JobHost&, const JobFiles&)> run;
};

// The arguments are captured by value, and a new Job is built from them at every call. A Method
// can therefore be run repeatedly, as the tables do, with no job state left over from the previous
// case.
template <class Job, class... Args>
Method method(const char* name, JobPolicy policy, Args... args) {
    return {name, [=](JobHost& host, const JobFiles& files) {
                Job job(args...);
                return run_job(host, files, policy, job);
            }};
}

const Method kTab = method<TabToCommaJob>("tab2csv", tab_to_comma_policy());
const Method kMisc = method<MiscToCommaJob>("misc2csv", misc_to_comma_policy(), std::string("|"));
const Method kHtml = method<HtmlRowsJob>("html", html_rows_policy());
// The true turns compression on: empty fields give no line in the expected listings.
const Method kVertical = method<VerticalListingJob>("vertical", vertical_listing_policy(), true);
// The group size is passed as a function, not a number. Here it answers 2 each time, so five lines
// become 1,2 then 3,4 then 5.
const Method kCombine = method<CombineRecordsJob>("combine records", combine_records_policy(),
                                                  std::function<double()>([] { return 2.0; }));

std::string row(const std::string& cells) { return "<TR>\r\n\t" + cells + "\r\n</TR>\r\n"; }

// The existence flag tells a destination that was never created from one that was created and left
// empty.
struct Ran {
    JobResult result;
    std::string written;
    bool destination_exists = false;
};

// Runs the method on a source holding `source`; the destination holds `old`
// before the run, or is missing when `old` is nothing.
Ran run(const Method& m, ScriptedHost& host, std::string_view source,
        std::optional<std::string_view> old = std::nullopt, TextChoice choice = {}) {
    TempDir dir;
    std::string dst = dir.path("dst.txt");
    // An empty `old` still creates a file of no bytes, while nothing creates no file. The
    // byte-order mark test needs both starting points.
    if (old)
        dir.write("dst.txt", *old);
    Ran r;
    r.result = m.run(host, {dir.write("src.txt", source), dst, false, choice});
    r.destination_exists = std::filesystem::exists(dst);
    r.written = read_file(dst);
    return r;
}

TEST(DelimitedText, LinesEndAtLineFeedsWhereTheFileHasNoCarriageReturn) {
    const TextChoice lf{EncodingChoice::Automatic, LineEndsChoice::LF};
    struct Case {
        const Method& method;
        std::string source, written;
        TextChoice choice = {};
    };
    // Output lines end in CR LF even though the source has bare LF; only line ends inside a quoted
    // field pass through as read. In the first vertical case the empty middle record adds nothing:
    // a, b and a blank line are followed directly by c and a blank line. The sources containing CR
    // LF set the LF rule explicitly, except where noted by their line ends being LF only.
    const std::vector<Case> cases = {
        {kTab, "a\tb\nc\td\n", "\"a\",\"b\"\r\n\"c\",\"d\"\r\n"},
        {kMisc, "a|b\nc|d", "\"a\",\"b\"\r\n\"c\",\"d\"\r\n"},
        {kHtml, "a,b\nc\n", row("<TD>a</TD><TD>b</TD>") + row("<TD>c</TD>")},
        {kVertical, "a,b\n\nc\n", "a\r\nb\r\n\r\nc\r\n\r\n"},
        {kCombine, "1\n2\n3\n4\n5\n", "1,2\r\n3,4\r\n5\r\n"},
        // A quoted field over lines keeps the line end it read: LF, or CR LF.
        {kHtml, "x,\"two\nlines\",y\nz\n", row("<TD>x</TD><TD>two\nlines</TD><TD>y</TD>") + row("<TD>z</TD>")},
        {kHtml, "\"one\ntwo\r\nthree\"\n", row("<TD>one\ntwo\r\nthree</TD>"), lf},
        {kVertical, "x,\"two\nlines\"\nz\n", "x\r\ntwo\nlines\r\n\r\nz\r\n\r\n"},
        // By LF line ends a lone CR is data.
        {kTab, "a\rb\tc\r\nd\n", "\"a\rb\",\"c\"\r\n\"d\"\r\n", lf},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        Ran r = run(c.method, host, c.source, std::nullopt, c.choice);
        EXPECT_EQ(r.result.outcome, Outcome::Completed) << c.method.name << " " << c.source;
        EXPECT_EQ(r.written, c.written) << c.method.name << " " << c.source;
        // The result reports the line-end rule that was applied, so this holds whether LF was
        // detected or chosen.
        EXPECT_EQ(r.result.text.line_ends, LineEnds::LF) << c.method.name << " " << c.source;
    }
}

TEST(DelimitedText, AByteOrderMarkStartsAnEmptyDestinationOnlyOnce) {
    struct Case {
        const Method& method;
        std::string source, written;
    };
    const std::vector<Case> cases = {
        {kTab, kBom + "\xC3\xA9\tb\r\n", "\"\xC3\xA9\",\"b\"\r\n"},
        {kMisc, kBom + "\xC3\xA9|b", "\"\xC3\xA9\",\"b\"\r\n"},
        {kHtml, kBom + "\"a\",b\n", row("<TD>a</TD><TD>b</TD>")},
        // The mark is not a blank, nor part of the first field.
        {kVertical, kBom + " a,b ", "a\r\nb\r\n\r\n"},
        {kCombine, kBom + "1\r\n2\r\n", "1,2\r\n"},
    };
    for (const auto& c : cases) {
        // The three starting states are no destination, an empty one and one with content. The
        // first two must give the same bytes.
        const std::optional<std::string_view> olds[] = {std::nullopt, "", "old\r\n"};
        for (const auto& old : olds) {
            ScriptedHost host;
            // The destination with content raises the append question, which is accepted here
            // without a scripted answer.
            host.accept_unscripted = true;
            Ran r = run(c.method, host, c.source, old);
            // The mark may only stand at the very start of a file. Appending to "old" must
            // therefore add the converted text alone, and not a second mark in the middle.
            const std::string expected = old && !old->empty() ? std::string(*old) + c.written : kBom + c.written;
            EXPECT_EQ(r.written, expected) << c.method.name << (old ? " [" + std::string(*old) + "]" : " new");
        }
    }
}

std::string utf16(std::u16string_view text, bool big_endian) {
    // The string begins with the byte-order mark, FE FF for big-endian and FF FE for
    // little-endian, in the same byte order as the units that follow.
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
        const auto hi = static_cast<char>(u >> 8);
        const auto lo = static_cast<char>(u & 0xFF);
        // The braces matter: they build a string of these two characters, where parentheses would
        // select the constructor taking a count and a character.
        bytes += big_endian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
}

TEST(DelimitedText, UtfSixteenIsConvertedAsUtfEight) {
    const std::string written = kBom + "\"\xC3\xA9\",\"b\"\r\n\"" + kEuro + "\",\"" + kEmoji + "\"\r\n";
    for (bool big_endian : {false, true}) {
        // One text has CR LF and no final line end, the other LF throughout with a final one. Both
        // hold two records and must give identical output. The emoji takes two UTF-16 units, so it
        // also checks that a surrogate pair becomes one four-byte UTF-8 sequence.
        for (std::u16string_view text : {u"é\tb\r\n€\t😀", u"é\tb\n€\t😀\n"}) {
            ScriptedHost host;
            Ran r = run(kTab, host, utf16(text, big_endian));
            EXPECT_EQ(r.written, written) << big_endian;
            EXPECT_EQ(r.result.count, 2u);
        }
    }
}

TEST(DelimitedText, MiscDelimiterIsTheFileBytesOfWhatWasTyped) {
    struct Case {
        std::string box, source, written;
    };
    // The box is UTF-8, but matching is done on the file's own bytes. A typed é (C3 A9) is looked
    // for as E9 in a Western source. In the UTF-8 case É (C3 89) shares its first byte with é and
    // must not split the field. Literals such as "a\xE9" "b" are cut in two because b is a hex
    // digit and would otherwise be read into the escape.
    const std::vector<Case> cases = {
        // UTF-8 files: as typed, whatever its length in bytes.
        {kEuro, "a" + kEuro + "b" + kEuro + "\xC3\xA9", "\"a\",\"b\",\"\xC3\xA9\""},
        {"\xC3\xA9", "a\xC3\xA9" "b \xC3\x89", "\"a\",\"b \xC3\x89\""},
        {"Tab", "\xC3\xA9\tb", "\"\xC3\xA9\",\"b\""},
        // Western files: one byte of the Windows-1252 table.
        {"\xC3\xA9", "a\xE9" "b", "\"a\",\"b\""},
        {kEuro, "a\x80" "b\x80", "\"a\",\"b\",\"\""},
        {"\xE2\x80\x9D", "\x93q\x94|x\x94y", "\"\x93q\",\"|x\",\"y\""},
        {"\xE2\x80\xA2 ", "a\x95 b", "\"a\",\"b\""},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        // The last delimiter ends in a space and so raises the question about spaces, which has to
        // be accepted for the job to run.
        host.accept_unscripted = true;
        const Method misc = method<MiscToCommaJob>("misc2csv", misc_to_comma_policy(), c.box);
        Ran r = run(misc, host, c.source);
        EXPECT_EQ(r.written, c.written + "\r\n") << c.box << " / " << c.source;
    }
}

TEST(DelimitedText, MiscRefusesADelimiterAWesternFileCannotHold) {
    const std::string arrow = "\xE2\x86\x92";
    const Method misc = method<MiscToCommaJob>("misc2csv", misc_to_comma_policy(), " " + arrow);
    ScriptedHost host;
    // The lone byte 96 is not valid UTF-8, which makes this a Western file, where the arrow has no
    // byte to stand for it.
    Ran r = run(misc, host, "a\x96" "b");
    EXPECT_EQ(r.result.outcome, Outcome::Refused);
    // Refused before the question about spaces.
    EXPECT_EQ(host.texts(), std::vector<std::string>{"The character U+2192 (\"" + arrow +
                                                     "\") cannot be written to this file: its Western "
                                                     "(Windows-1252) code page has no such character. "
                                                     "Nothing was converted."});
    // The refusal comes early enough that no destination is created.
    EXPECT_FALSE(r.destination_exists);

    // A UTF-8 file holds it; the spaces are asked about as always.
    host = {};
    host.accept_unscripted = true;
    // The same Method is run again, now on a source whose é is UTF-8. The delimiter is the space
    // and the arrow together, so the space after a disappears with it.
    r = run(misc, host, "a " + arrow + "\xC3\xA9");
    EXPECT_EQ(host.texts(), std::vector<std::string>{"The delimiter includes spaces.  OK to proceed."});
    EXPECT_EQ(r.written, "\"a\",\"\xC3\xA9\"\r\n");
}

} // namespace
} // namespace tabrino
