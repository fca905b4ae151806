/*
 * Runs the split, wrap, substitute and combine utilities on files in different encodings and
 * compares the written bytes. Most tests go through one helper that writes the source into a
 * temporary directory, runs a job and brings back the result, the output and whether a destination
 * was created. The expectations turn on the encoding in force: typed text is converted to the
 * file's bytes, and lengths and widths count characters in UTF-8 but bytes in a Western file.
 * Combining files is the exception, as it copies bytes without looking at their encoding.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "methods/utilities/combine_files.h"
#include "methods/utilities/split_file.h"
#include "methods/utilities/substitute.h"
#include "methods/utilities/wrap_text.h"
#include "support/sample_text.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

// The file utilities on UTF-8, UTF-16 and LF-only files, and text typed for a
// Western file.

namespace tabrino {
namespace {

using testing::read_file;
using testing::ScriptedHost;
using testing::TempDir;
using Outcome = JobResult::Outcome;

using testing::kBom;
using testing::kEnDash;
using testing::kEuro;
using testing::kEmoji;

// The output is held here as a string, so a test can look at it after the directory it came from
// has gone out of scope. The flag tells a destination that was never created from one that is
// empty.
struct Ran {
    JobResult result;
    std::string written;
    bool destination_exists = false;
};

Ran run(ScriptedHost& host, const JobPolicy& policy, JobMethod& job, std::string_view source,
        TextChoice choice = {}) {
    TempDir dir;
    JobFiles files{dir.write("src.txt", source), dir.path("dst.txt"), false, choice};
    Ran r;
    r.result = run_job(host, files, policy, job);
    r.destination_exists = std::filesystem::exists(files.destination);
    r.written = read_file(files.destination);
    return r;
}

TEST(TypedText, SubstituteMatchesTheFileBytesOfWhatWasTyped) {
    struct Case {
        std::string from, to, source, written;
    };
    // A byte such as 0x96 standing alone is not valid UTF-8, so those sources are read as Western.
    // In the UTF-8 case \xC3\x89 stays as it is: it shares its first byte with the typed \xC3\xA9,
    // but the whole sequence has to match.
    const std::vector<Case> cases = {
        // Western: the Windows-1252 bytes, 0x80 to 0x9F included.
        {kEnDash, "-", "a\x96" "b\r\n", "a-b\r\n"},
        {"-", kEnDash, "a-b\r\n", "a\x96" "b\r\n"},
        {kEuro, "EUR", "5\x80 and 6\x80", "5EUR and 6EUR\r\n"},
        {"\xE2\x80\x9C", "\xC2\xAB", "\x93q\x94", "\xABq\x94\r\n"},
        // UTF-8: as typed; the en dash is three bytes there.
        {kEnDash, "-", "\xC3\xA9 a" + kEnDash + "b\r\n", "\xC3\xA9 a-b\r\n"},
        {"\xC3\xA9", kEuro, "caf\xC3\xA9 \xC3\x89", "caf" + kEuro + " \xC3\x89\r\n"},
        // Bytes that are not UTF-8 (a command line on a Western system) are used as they are.
        {"\x96", "-", "a\x96" "b", "a-b\r\n"},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        SubstituteJob job(c.from, c.to);
        Ran r = run(host, substitute_policy(), job, c.source);
        EXPECT_EQ(r.written, c.written) << c.source;
        EXPECT_TRUE(host.asked.empty()) << c.source;
    }
}

TEST(TypedText, ACharacterAWesternFileCannotHoldIsRefusedBeforeAnythingIsWritten) {
    const std::string arrow = "\xE2\x86\x92"; // U+2192, in no 8-bit Western byte
    const std::string refused = "The character U+2192 (\"" + arrow +
                                "\") cannot be written to this file: its Western (Windows-1252) code page "
                                "has no such character. Nothing was converted.";
    struct Case {
        std::string from, to;
        Box focus;
    };
    // The focus goes to the box that holds the character, Third for FROM and Fourth for TO. In the
    // last case TO is blank as well, yet the refusal is the only message, so the question about a
    // blank TO is not asked first.
    for (const Case& c : {Case{arrow, "x", Box::Third}, Case{"a", arrow, Box::Fourth}, Case{arrow, "", Box::Third}}) {
        ScriptedHost host;
        SubstituteJob job(c.from, c.to);
        // The byte 0x96 makes this a Western file. Plain ASCII text would not show which encoding
        // was chosen.
        Ran r = run(host, substitute_policy(), job, "a\x96" "b\r\n");
        EXPECT_EQ(r.result.outcome, Outcome::Refused);
        EXPECT_EQ(host.texts(), std::vector<std::string>{refused});
        EXPECT_EQ(host.asked[0].icon, Icon::Exclamation);
        EXPECT_EQ(host.focused, c.focus);
        EXPECT_FALSE(r.destination_exists);
    }
    // A UTF-8 file holds it.
    ScriptedHost host;
    SubstituteJob job(arrow, "->");
    EXPECT_EQ(run(host, substitute_policy(), job, "a" + arrow + "b").written, "a->b\r\n");
}

TEST(SplitCharacters, UtfEightRecordsCountCharactersAndNeverCutOne) {
    struct Case {
        std::string source, length, written;
        TextChoice choice;
    };
    // The encoding is forced for the source with broken sequences, since its bytes are not valid
    // UTF-8.
    const TextChoice utf8{EncodingChoice::Utf8, LineEndsChoice::Automatic};
    // In the first case eleven bytes hold five characters, which gives records of two, two and
    // one. CR and LF count as a character each, so in the third case the first record ends between
    // them: emoji and CR, then LF and emoji. In the broken source \xE2 and \x82 count separately
    // and fall into different records.
    const std::vector<Case> cases = {
        {"a\xC3\xA9" + kEuro + kEmoji + "b", "2", "a\xC3\xA9\r\n" + kEuro + kEmoji + "\r\nb\r\n", {}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", "1", "\xC3\xA9\r\n\xC3\xA9\r\n\xC3\xA9\r\n", {}},
        {kEmoji + "\r\n" + kEmoji, "2", kEmoji + "\r\r\n\n" + kEmoji + "\r\n", {}},
        // Bytes that are not UTF-8 count one each; a sequence cut off at the end too.
        {"a\xFF\xC3\xA9\xE2\x82", "2", "a\xFF\r\n\xC3\xA9\xE2\r\n\x82\r\n", utf8},
        // Western: bytes, as always.
        {"a\xC3\xA9", "2", "a\xC3\r\n\xA9\r\n", {EncodingChoice::Western, LineEndsChoice::Automatic}},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        SplitFileJob job(c.length);
        Ran r = run(host, split_file_policy(), job, c.source, c.choice);
        EXPECT_EQ(r.written, c.written) << c.source;
    }
}

TEST(SplitCharacters, LongRecordsAndBufferEdgesKeepEverySequence) {
    // Mixed widths over more than the reader's buffer, so sequences straddle refills,
    // and lengths past the piece a long record is copied in.
    std::mt19937 rng(11);
    // One to four bytes wide, plus a line feed, which split treats as an ordinary character.
    const std::string chars[] = {"a", "\xC3\xA9", kEuro, kEmoji, "\n"};
    std::vector<std::string> text;
    std::string source;
    while (source.size() < 700 * 1024) {
        text.push_back(chars[rng() % 5]);
        source += text.back();
    }
    for (std::size_t n : {1u, 3u, 4099u, 70001u}) {
        ScriptedHost host;
        SplitFileJob job(std::to_string(n));
        Ran r = run(host, split_file_policy(), job, "\xC3\xA9" + source);
        std::string expected;
        // One entry for each character, so taking n entries at a time gives the expected records
        // without decoding any UTF-8. The first entry matches the character put in front of the
        // source above.
        std::vector<std::string> all{"\xC3\xA9"};
        all.insert(all.end(), text.begin(), text.end());
        for (std::size_t i = 0; i < all.size(); i += n) {
            for (std::size_t k = i; k < std::min(all.size(), i + n); ++k)
                expected += all[k];
            expected += "\r\n";
        }
        // The count is rounded up, as the last record may be short: ten characters in records of
        // three would give (10 + 2) / 3 = 4.
        ASSERT_EQ(r.result.count, (all.size() + n - 1) / n) << n;
        // Comparing inside ASSERT_TRUE keeps a failure from printing two texts of several hundred
        // kilobytes.
        ASSERT_TRUE(r.written == expected) << n;
    }
}

TEST(WrapCharacters, WidthCountsCharacters) {
    struct Case {
        std::size_t width;
        std::string line;
        std::vector<std::string> lines;
    };
    // "Th\xC3\xA9 quick " is ten characters but eleven bytes, so counting bytes would break it too
    // early. The space after a word stays on that word's line and may go past the width, as "ascii
    // " does at width 5. A width of 0 puts each word on its own line.
    const std::vector<Case> cases = {
        {10, "Th\xC3\xA9 quick brown fox jumps", {"Th\xC3\xA9 quick ", "brown fox ", "jumps"}},
        {4, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}},
        {4, "\xC3\xA9\xC3\xA9\xC3\xA9 ab", {"\xC3\xA9\xC3\xA9\xC3\xA9 ", "ab"}},
        {3, kEuro + kEuro + " " + kEmoji + kEmoji + " a", {kEuro + kEuro + " ", kEmoji + kEmoji + " ", "a"}},
        // A word wider than the line stands alone; the break rule is the same.
        {2, kEmoji + kEmoji + kEmoji + " x y", {kEmoji + kEmoji + kEmoji + " ", "x ", "y"}},
        {2, "\xC3\xA9 " + kEmoji + kEmoji + kEmoji, {"\xC3\xA9 ", kEmoji + kEmoji + kEmoji}},
        // A byte that is not UTF-8 is one character.
        {4, "\xFF\xFF\xFF a", {"\xFF\xFF\xFF ", "a"}},
        {0, "\xC3\xA9 b", {"\xC3\xA9 ", "b"}},
        {5, "ascii lines as before", {"ascii ", "lines ", "as ", "before"}},
    };
    for (const auto& c : cases) {
        RecordWriter out = RecordWriter::to_memory();
        wrap_utf8_line(c.line, c.width, out);
        std::string expected;
        for (const auto& l : c.lines)
            expected += l + "\r\n";
        EXPECT_EQ(out.memory(), expected) << c.width << " [" << c.line << "]";
    }
}

TEST(WrapCharacters, TheRunCountsCharactersOnlyInAUtfEightFile) {
    const std::string line = "\xC3\xA9\xC3\xA9 \xC3\xA9";
    ScriptedHost host;
    WrapTextJob utf8("4");
    // The line is four characters in seven bytes, so at width 4 it stays whole when read as UTF-8.
    EXPECT_EQ(run(host, wrap_text_policy(), utf8, line).written, "\xC3\xA9\xC3\xA9 \xC3\xA9\r\n");
    // Forced Western, the same bytes are seven characters.
    WrapTextJob western("4");
    EXPECT_EQ(run(host, wrap_text_policy(), western, line, {EncodingChoice::Western, LineEndsChoice::Automatic})
                  .written,
              "\xC3\xA9\xC3\xA9 \r\n\xC3\xA9\r\n");
}

TEST(UtilitiesText, AByteOrderMarkStartsTheEmptyDestinationOnce) {
    struct Case {
        const char* name;
        std::function<Ran(ScriptedHost&, std::string_view)> run;
        std::string source, written;
    };
    const std::vector<Case> cases = {
        {"split",
         [](ScriptedHost& h, std::string_view s) {
             SplitFileJob job("2");
             return run(h, split_file_policy(), job, s);
         },
         kBom + "a\xC3\xA9" "bc", kBom + "a\xC3\xA9\r\nbc\r\n"},
        {"substitute",
         [](ScriptedHost& h, std::string_view s) {
             SubstituteJob job(kEnDash, "-");
             return run(h, substitute_policy(), job, s);
         },
         kBom + "a" + kEnDash + "b\nc\n", kBom + "a-b\r\nc\r\n"},
        {"wrap",
         [](ScriptedHost& h, std::string_view s) {
             WrapTextJob job("2");
             return run(h, wrap_text_policy(), job, s);
         },
         kBom + "a b\nc", kBom + "a \r\nb\r\nc\r\n"},
        // UTF-16 is read as its text and written as UTF-8 with a mark.
        {"wrap UTF-16LE",
         [](ScriptedHost& h, std::string_view s) {
             WrapTextJob job("2");
             return run(h, wrap_text_policy(), job, s);
         },
         std::string("\xFF\xFE\xE9\0 \0\xAC\x20\n\0", 10), kBom + "\xC3\xA9 \r\n" + kEuro + "\r\n"},
    };
    // The lambdas create their own jobs, so only the host has to be new for each case.
    for (const auto& c : cases) {
        ScriptedHost host;
        Ran r = c.run(host, c.source);
        EXPECT_EQ(r.result.outcome, Outcome::Completed) << c.name;
        EXPECT_EQ(r.written, c.written) << c.name;
    }
}

TEST(UtilitiesText, CombineFilesAppendsEveryFileAsItIs) {
    TempDir dir;
    const std::string utf16 = std::string("\xFF\xFE" "a\0\n\0", 6);
    const std::string utf8 = kBom + "\xC3\xA9\n";
    const std::string work = dir.path("WORKFILE.TXT");
    ScriptedHost host;
    // The second file meets a work file that is no longer empty, which raises the append question.
    // No answers are scripted, so the host is set to accept.
    host.accept_unscripted = true;
    for (const std::string& content : {utf16, utf8})
        ASSERT_EQ(combine_file(host, combine_files_for(dir.write("f.txt", content), work)).outcome,
                  Outcome::Completed);
    // The UTF-8 mark stays in the middle of the work file, and the line end added after the UTF-16
    // file is two single bytes.
    EXPECT_EQ(read_file(work), utf16 + "\r\n" + utf8 + "\r\n");
}

} // namespace
} // namespace tabrino
