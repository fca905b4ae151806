/*
 * Checks how the reformat rules and a whole reformat run treat text beyond ASCII. The rule tests
 * push one value through a FormatRule in UTF-8 mode and compare the bytes that come out. The run
 * tests write a source into a temporary folder, run a ReformatSession over it and compare the
 * output file byte for byte, then read the preview of the same request, which must give the same
 * records. Accented letters stand in narrow literals and are compared as bytes, so the compiler
 * must read this source as UTF-8.
 */
#include <gtest/gtest.h>


#include "methods/reformat/reformat_rules.h"
#include "methods/reformat/reformat_run.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

const FormatLocale kPlain = FormatLocale::plain();

// Runs one value through a fresh rule and returns the text it appended. Callers that pass no
// status compare only the text, so a rule that fails without output shows up there as an empty
// string.
std::string apply_utf8(std::string_view format, std::string_view value, ValueStatus* status = nullptr) {
    FormatRule rule(format, kPlain, true);
    TextBuffer out;
    bool number = false;
    std::string message;
    ValueStatus s = rule.append(value, out, number, message);
    if (status != nullptr)
        *status = s;
    return std::string(out.view());
}

// The members are C strings, so a value ends at its first zero byte and cannot test one inside the
// text.
struct FormatCase {
    const char* format;
    const char* value;
    const char* expected;
};

TEST(ReformatUtf8Formats, CaseMapsCodePointsOneToOne) {
    // A hex escape takes in every hex digit after it, so "\xFF" and "ab" are separate literals;
    // joined, they would be read as the one escape FFab.
    const FormatCase cases[] = {
        {"Upper Case", "élan", "ÉLAN"},
        {"Lower Case", "ÉCOLE", "école"},
        {"Upper Case", "ωΩ", "ΩΩ"},
        {"Lower Case", "ωΩ", "ωω"},
        {"Upper Case", "straße", "STRAßE"}, // no simple upper case
        {"Upper Case", "ıi", "ıI"},         // the dotless i stays; i is not dotted
        {"Lower Case", "İI", "İi"},
        {"Upper Case", "плов", "ПЛОВ"},
        {"Lower Case", "ȺB", "ⱥb"}, // two bytes become three
        {"Upper Case", "ⱥb", "ȺB"},
        {"Proper Case", "élan ÉCOLE", "Élan École"},
        {"Proper Case", "straße", "Straße"},
        {"Proper Case", "jean-éric o'ñeil", "Jean-Éric O'Ñeil"},
        {"Proper Case", "éÉ1é", "Éé1é"}, // a digit or a letter outside ASCII starts no word
        {"Upper Case", "plain ascii", "PLAIN ASCII"},
        // Bytes that are no sequence pass unchanged, a cut one at the end too.
        {"Upper Case", "a\xFF" "é\xC3", "A\xFF" "É\xC3"},
        {"Proper Case", "\xFF" "ab \xC0" "é", "\xFF" "ab \xC0" "é"},
        {"Lower Case", "\xED\xA0\x80" "A", "\xED\xA0\x80" "a"}, // a surrogate is no character
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(apply_utf8(c.format, c.value), c.expected) << c.format << " on " << c.value;
}

TEST(ReformatUtf8Formats, TruncateAndMaskCountCharacters) {
    // In a mask each [n] gives the nth character and the rest is copied: ([1][2][3]) [4]-[5] on
    // ñandú gives (ñan) d-ú. A position past the end gives nothing, so [9]é yields é, and a
    // bracket that is not closed is plain text.
    const FormatCase cases[] = {
        {"Truncate=3", "ñandú müller", "ñan"},
        {"Truncate=3", "ñaé", "ñaé"},
        {"Truncate=1", "€x", "€"},
        {"Truncate=2", "\xFF\xFE" "abc", "\xFF\xFE"}, // an invalid byte is one character
        {"Truncate=2", "a\xE2\x82", "a\xE2"},        // a cut sequence is bytes of one each
        {"Truncate=0", "é", ""},
        {"MASK=[2][1]", "éa", "aé"},
        {"MASK=([1][2][3]) [4]-[5]", "ñandú", "(ñan) d-ú"},
        {"MASK=[3]", "é\xFFx", "x"},
        {"MASK=[2]", "é\xFFx", "\xFF"},
        {"MASK=[9]é", "é", "é"},
        {"MASK=[1]-[2", "éb", "é-[2"},
        {"Left Trim", "  é ", "é "},
        {"", "é", "é"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(apply_utf8(c.format, c.value), c.expected) << c.format << " on " << c.value;

    // It starts as Ok, so a rule that reported no error would fail the first comparison.
    ValueStatus status = ValueStatus::Ok;
    EXPECT_EQ(apply_utf8("MASK=[0]", "é", &status), "");
    EXPECT_EQ(status, ValueStatus::MaskError);
    apply_utf8("Truncate=x", "é", &status);
    EXPECT_EQ(status, ValueStatus::Fail);
}

TEST(ReformatUtf8Formats, LineupListEntryKeepsWholeCharacters) {
    // Counted in characters, 12 reach as far as the h. Counted in bytes, Æ and both ø take two
    // each, so 12 bytes end after the n of Ærøskøbin.
    EXPECT_EQ(lineup_list_entry(3, "Ærøskøbing havn", true), "3  Ærøskøbing h");
    EXPECT_EQ(lineup_list_entry(3, "Ærøskøbing havn"), "3  Ærøskøbin"); // 12 bytes
}

// Builds little-endian text with its FF FE mark. The argument may hold only ASCII and ω, because
// each other byte would become a unit of its own with a high byte of zero.
std::string utf16le(std::string_view ascii_and_omega) {
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < ascii_and_omega.size(); ++i) {
        if (ascii_and_omega.substr(i, 2) == "ω") { // U+03C9
            out += "\xC9\x03";
            // The omega is two bytes in the argument; this skips the second.
            ++i;
        } else {
            out += ascii_and_omega[i];
            // The high byte is appended as a char, since a C string would end before its zero.
            out += '\0';
        }
    }
    return out;
}

struct RunCase {
    const char* name;
    std::string source;
    TextChoice choice;
    std::vector<std::string> formats; // row k takes field k with this format
    std::string expected;
};

const std::string kIssueSource = "\"élan\",\"ÉCOLE\",\"straße\",\"ñandú müller\"\r\n";
const std::vector<std::string> kIssueFormats = {"Upper Case", "Lower Case", "Proper Case", "Truncate=3"};
constexpr TextChoice kWestern{EncodingChoice::Western, LineEndsChoice::Automatic};
constexpr TextChoice kUtf8{EncodingChoice::Utf8, LineEndsChoice::Automatic};

TEST(ReformatUtf8Run, ConvertsByTheSourcesText) {
    // Reading UTF-8 as Western changes single bytes: É is C3 89, whose C3 goes to E3 in lower case
    // while 89 has no other case, and in ß, which is C3 9F, both bytes change, to E3 FF.
    // Truncate=3 then keeps the two bytes of ñ and the a.
    const RunCase cases[] = {
        {"UTF-8", kIssueSource, {}, kIssueFormats, "\"ÉLAN\",\"école\",\"Straße\",\"ñan\"\r\n"},
        // The same letters as Western bytes, and UTF-8 forced to Western: as always.
        {"Western", "\"\xE9lan\",\"\xC9" "COLE\",\"stra\xDF" "e\",\"\xF1" "and\xFA m\xFCller\"\r\n", {},
         kIssueFormats, "\"\xC9LAN\",\"\xE9" "cole\",\"Stra\xDF" "e\",\"\xF1" "an\"\r\n"},
        {"UTF-8 read as Western", kIssueSource, kWestern, kIssueFormats,
         "\"\xC3\xA9LAN\",\"\xE3\x89" "cole\",\"Stra\xE3\xFF" "e\",\"\xC3\xB1" "a\"\r\n"},
        {"invalid bytes", "\"é\xFF\",\xFF" "é\r\n", kUtf8, {"Upper Case", "Truncate=1"},
         "\"É\xFF\",\"\xFF\"\r\n"},
        // The mark is not part of the first field, which stays a quoted one.
        {"UTF-8 with BOM", "\xEF\xBB\xBF" "7,\"é\"\r\n", {}, {"", "Upper Case"}, "\xEF\xBB\xBF" "7,\"É\"\r\n"},
        {"UTF-16LE", utf16le("\"ω\",a\r\nb,7\r\n"), {}, {"Upper Case", "Upper Case"},
         "\xEF\xBB\xBF\"Ω\",\"A\"\r\n\"B\",7\r\n"},
        {"LF line ends", "é,b\n\nc,d\n", {}, {"Upper Case", ""}, "\"É\",\"b\"\r\n\"C\",\"d\"\r\n"},
        {"quoted field over LF lines", "\"x\ny\",z\nq,r\n", {}, {"Upper Case", ""},
         "\"X\nY\",\"z\"\r\n\"Q\",\"r\"\r\n"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string source = dir.write("in.csv", c.source);
        ReformatRequest request{source, dir.path("TEMP.TXT"), {}, kPlain, c.choice};
        // The rows beyond the formats stay blank, and the expected outputs show that they add no
        // field.
        request.rows.resize(c.formats.size() + kEmptyRowsAfterSample);
        for (std::size_t k = 0; k < c.formats.size(); ++k)
            request.rows[k] = {sampled_lineup(k + 1, "f"), "", c.formats[k]};
        testing::ScriptedHost host;
        host.accept_unscripted = true;
        ReformatSession session;
        JobResult r = session.run(host, request);
        EXPECT_EQ(r.outcome, JobResult::Outcome::Completed);
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(testing::read_file(request.output), c.expected);

        // The preview reads the source as the run did.
        std::string previewed = c.expected.starts_with(kUtf8Bom) ? std::string(kUtf8Bom) : std::string();
        // The records come without line ends and without the mark, so both are put back before the
        // comparison. No case here writes more than two records.
        for (const PreviewRecord& p : preview_records(request, 0, 10))
            previewed += p.text + "\r\n";
        EXPECT_EQ(previewed, c.expected);
    }
}

TEST(ReformatUtf8Run, AMarkGoesOnlyToAnEmptyOutput) {
    testing::TempDir dir;
    ReformatRequest request{dir.write("in.csv", "\xEF\xBB\xBF" "é\r\n"), dir.path("TEMP.TXT"), {}, kPlain};
    request.rows.resize(1 + kEmptyRowsAfterSample);
    request.rows[0].lineup = sampled_lineup(1, "f");
    testing::ScriptedHost host;
    host.accept_unscripted = true; // Yes to appending
    ReformatSession session;
    // The first run starts the file and carries over the source's mark. The second appends, and a
    // mark in the middle of a file would be read as a character of the field after it.
    session.run(host, request);
    session.run(host, request);
    EXPECT_EQ(testing::read_file(request.output), "\xEF\xBB\xBF\"é\"\r\n\"é\"\r\n");
}

} // namespace
} // namespace tabrino
