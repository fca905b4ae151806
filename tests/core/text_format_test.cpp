/*
 * Checks the way from raw bytes to text and back to a file. The first tests call single functions
 * and the UTF-16 decoder on tables of inputs. The later ones let a LineReader, a FieldSplitter and
 * finally a whole run_job work on the same kinds of input. Inputs holding zero bytes are built
 * with an explicit length, because a plain literal would end at the first zero. Most checks print
 * the case's name or text, so that a failing row can be told from its neighbours.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/job.h"
#include "core/text_format.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::TempDir;

TEST(TextDetection, ByteOrderMarksUtf8AndLineEnds) {
    constexpr auto Auto = EncodingChoice::Automatic;
    struct Case {
        const char* name;
        std::string head;
        TextChoice choice;
        Encoding encoding;
        LineEnds ends;
        bool bom;
    };
    // One byte longer than the detection limit. Its first kDetectionBytes bytes end in 0xC3 alone,
    // half of a two-byte character. That half must still count as UTF-8, while the same half at
    // the end of the short "caf\xC3" makes the text Western.
    const std::string big_utf8 = std::string(kDetectionBytes - 1, 'a') + "\xC3\xA9"; // cut by the 64 KiB
    // Under automatic choice LF is expected only where the text has an LF and no CR; a CR, a
    // mixture or no line end at all gives CR. Plain ASCII is reported as Western, since no
    // multi-byte sequence speaks for UTF-8. A forced encoding also settles the mark: with Western
    // chosen, EF BB BF is data and bom stays false.
    const std::vector<Case> cases = {
        {"ASCII, CR LF", "a,b\r\nc\r\n", {}, Encoding::Western, LineEnds::CR, false},
        {"ASCII, LF only", "a\tb\nc\td\n", {}, Encoding::Western, LineEnds::LF, false},
        {"CR only", "a\rb\r", {}, Encoding::Western, LineEnds::CR, false},
        {"mixed CR LF and LF", "a\r\nb\nc\r\n", {}, Encoding::Western, LineEnds::CR, false},
        {"no line end at all", "abc", {}, Encoding::Western, LineEnds::CR, false},
        {"UTF-8 multi-byte", "caf\xC3\xA9\r\n", {}, Encoding::Utf8, LineEnds::CR, false},
        {"Western byte", "caf\xE9\r\n", {}, Encoding::Western, LineEnds::CR, false},
        {"overlong form is not UTF-8", "\xC0\xAF\n", {}, Encoding::Western, LineEnds::LF, false},
        {"surrogate is not UTF-8", "\xED\xA0\x80\n", {}, Encoding::Western, LineEnds::LF, false},
        {"UTF-8 cut by the end of a short file", "caf\xC3", {}, Encoding::Western, LineEnds::CR, false},
        {"UTF-8 cut by the 64 KiB", big_utf8.substr(0, kDetectionBytes), {}, Encoding::Utf8, LineEnds::CR, false},
        {"UTF-8 BOM", "\xEF\xBB\xBFx\n", {}, Encoding::Utf8, LineEnds::LF, true},
        {"BOM and nothing", "\xEF\xBB\xBF", {}, Encoding::Utf8, LineEnds::CR, true},
        {"UTF-16LE BOM, LF", std::string("\xFF\xFE" "a\0\n\0", 6), {}, Encoding::Utf16LE, LineEnds::LF, true},
        {"UTF-16BE BOM, CR LF", std::string("\xFE\xFF\0a\0\r\0\n", 8), {}, Encoding::Utf16BE, LineEnds::CR, true},
        {"UTF-16 without a BOM reads as bytes", std::string("a\0\r\0\n\0", 6), {}, Encoding::Western, LineEnds::CR, false},
        {"forced Western keeps the BOM as data", "\xEF\xBB\xBFx\n", {EncodingChoice::Western, LineEndsChoice::Automatic},
         Encoding::Western, LineEnds::LF, false},
        {"forced UTF-8", "caf\xE9\n", {EncodingChoice::Utf8, LineEndsChoice::Automatic}, Encoding::Utf8, LineEnds::LF, false},
        {"forced CR", "a\nb\n", {Auto, LineEndsChoice::CR}, Encoding::Western, LineEnds::CR, false},
        {"forced LF", "a\r\nb\r\n", {Auto, LineEndsChoice::LF}, Encoding::Western, LineEnds::LF, false},
    };
    for (const Case& c : cases) {
        TextFormat f = detect_text(c.head, c.choice);
        EXPECT_EQ(f.encoding, c.encoding) << c.name;
        EXPECT_EQ(f.line_ends, c.ends) << c.name;
        EXPECT_EQ(f.bom, c.bom) << c.name;
    }
}

// A byte that does not belong to a well-formed sequence counts as one character, so any input has
// a length and a prefix. For the euro sign followed by "1" the length is 2 and the first two
// characters take 3 + 1 = 4 bytes. The overlong E0 80 AF falls apart into three characters of one
// byte, which makes its two-character prefix 2 bytes long.
TEST(Utf8, CountsCharactersAndNeverCutsASequence) {
    struct Case {
        std::string text;
        std::size_t length;
        std::size_t prefix2; // bytes of the first two characters
        bool valid;
    };
    const std::vector<Case> cases = {
        {"abc", 3, 2, true},
        {"\xC3\xA9t\xC3\xA9", 3, 3, true},
        {"\xE2\x82\xAC" "1", 2, 4, true},
        {"\xF0\x9F\x98\x80x", 2, 5, true},
        {"\xE9t\xE9", 3, 2, false},                // Western bytes: one character each
        {"\xC3", 1, 1, false},                     // cut sequence
        {"\x80\x80", 2, 2, false},                 // stray continuation bytes
        {"\xE0\x80\xAF", 3, 2, false},             // overlong
        {"\xF4\x90\x80\x80", 4, 2, false},         // past U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
        EXPECT_EQ(utf8_prefix(c.text, 2), c.prefix2) << c.text;
        EXPECT_EQ(is_utf8(c.text), c.valid) << c.text;
    }
    // Asking for more characters than there are gives the whole text, here 2 bytes, and not a
    // position past its end.
    EXPECT_EQ(utf8_prefix("ab", 5), 2u);
}

TEST(Western, TheWholeWindows1252TableRoundTrips) {
    EXPECT_EQ(western_char(0x80), U'\u20AC');
    EXPECT_EQ(western_char(0x96), U'\u2013');
    EXPECT_EQ(western_char(0x93), U'\u201C');
    EXPECT_EQ(western_char(0xE9), U'\u00E9');
    EXPECT_EQ(western_char(0x81), U'\u0081'); // a byte the code page leaves open
    // Going there and back for all 256 values also proves that no two bytes share a character, so
    // Western bytes survive a trip through Unicode unchanged.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(western_byte(western_char(static_cast<unsigned char>(b))), b);
    // A character without a byte gives -1, which lies outside 0 to 255 and so cannot be taken for
    // a real byte.
    EXPECT_EQ(western_byte(U'\u2192'), -1);
    EXPECT_EQ(western_byte(U'\u0100'), -1);
}

TEST(TypedText, ReachesTheFileInItsEncoding) {
    // The cases below expect 0x96 for an en dash under this default format, so a default
    // TextFormat has to stay Western. The table points to these two objects instead of copying
    // them, so they must outlive it.
    const TextFormat western{};
    const TextFormat utf8{Encoding::Utf8, LineEnds::CR, false};
    struct Case {
        std::string typed;
        const TextFormat* run;
        bool ok;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"\xE2\x80\x93", &western, true, "\x96"},     // en dash
        {"\xE2\x82\xAC", &western, true, "\x80"},     // euro
        {"\xC3\xA9|", &western, true, "\xE9|"},
        {"\xE2\x80\x93", &utf8, true, "\xE2\x80\x93"},
        {"\xE9", &western, true, "\xE9"},             // not UTF-8: the bytes as given
        {"a\xE2\x86\x92" "b", &western, false, ""},    // an arrow has no byte
        {"Tab", &western, true, "Tab"},
    };
    // The output is compared only when the conversion succeeds. On failure the error must name the
    // character by its code point, here U+2192, so that the user can find it in what was typed.
    for (const Case& c : cases) {
        std::string out, error;
        EXPECT_EQ(typed_text_for(c.typed, *c.run, out, error), c.ok) << c.typed;
        if (c.ok)
            EXPECT_EQ(out, c.bytes) << c.typed;
        else
            EXPECT_NE(error.find("U+2192"), std::string::npos) << error;
    }
}

TEST(Utf16, DecodesPairsAndKeepsWhatIsNotText) {
    struct Case {
        const char* name;
        std::string in;
        bool big_endian;
        std::string out;
    };
    // The pair is D83D DE00 in little-endian order: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four
    // bytes in UTF-8. A high surrogate with no partner is written in the three-byte pattern, ED A0
    // BD, although strict UTF-8 forbids that, so nothing of the input is lost.
    const std::vector<Case> cases = {
        {"LE", std::string("h\0\xE9\0", 4), false, "h\xC3\xA9"},
        {"BE", std::string("\0h\x20\xAC", 4), true, "h\xE2\x82\xAC"},
        {"pair", std::string("\x3D\xD8\x00\xDE", 4), false, "\xF0\x9F\x98\x80"},
        {"lone high surrogate is kept", std::string("\x3D\xD8" "a\0", 4), false, "\xED\xA0\xBD" "a"},
        {"odd byte at the end passes", std::string("a\0b", 3), false, "ab"},
    };
    for (const Case& c : cases) {
        // Fed a byte at a time too: units and pairs may be cut between reads.
        for (bool bytewise : {false, true}) {
            // A new decoder for each pass, since it carries half units and half pairs from one
            // call to the next.
            Utf16Decoder d(c.big_endian);
            std::string out;
            if (bytewise)
                for (char ch : c.in)
                    d.decode(std::string_view(&ch, 1), out);
            else
                d.decode(c.in, out);
            // Needed after the last input: until then a leftover byte, such as the "b" of the odd
            // case, could still be the first half of a unit.
            d.finish(out);
            EXPECT_EQ(out, c.out) << c.name << (bytewise ? " bytewise" : "");
        }
    }
}

// Lines of a text read by its detected format, through tiny buffers too.
std::vector<std::string> read_lines(std::string_view bytes, std::size_t buffer, TextChoice choice = {},
                                    std::vector<std::string>* ends = nullptr) {
    // Declared before the reader and so destroyed after it, which keeps the folder in place for as
    // long as the reader exists.
    TempDir dir;
    std::string err;
    LineReader r(*open_for_reading(dir.write("src", bytes), err), buffer);
    // Must come before the first next_line, because the format decides where lines end and whether
    // a leading mark is skipped.
    r.detect(choice);
    std::vector<std::string> out;
    std::string_view line;
    while (r.next_line(line)) {
        out.emplace_back(line);
        // Asked for straight after the line is read, since it describes the line just returned.
        if (ends != nullptr)
            ends->emplace_back(r.line_end());
    }
    return out;
}

TEST(LineReaderText, LineFeedLinesMarksAndUtf16) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        TextChoice choice = {};
    };
    // Forced, because automatic detection would choose the CR rule as soon as a text holds a CR,
    // and the cases using it all do.
    const TextChoice lf{EncodingChoice::Automatic, LineEndsChoice::LF};
    // By the LF rule a line ends at LF and a CR directly before it is dropped, while a CR
    // elsewhere stays in the line. A final LF closes the last line and does not start another:
    // "\n\nx\n" gives three lines, not four.
    const std::vector<Case> cases = {
        {"LF lines", "a\tb\nc\td\n", {"a\tb", "c\td"}},
        {"CR before LF belongs to the line end", "a\nb\r\nc", {"a", "b", "c"}, lf},
        {"lone CR stays in an LF line", "a\nb\rc\n", {"a", "b\rc"}, lf},
        {"empty LF lines count", "\n\nx\n", {"", "", "x"}},
        {"UTF-8 BOM is not text", "\xEF\xBB\xBF" "a,b\r\nc\r\n", {"a,b", "c"}},
        {"BOM and nothing", "\xEF\xBB\xBF", {}},
        {"UTF-16LE with LF", std::string("\xFF\xFE" "a\0\xE9\0\n\0b\0", 10), {"a\xC3\xA9", "b"}},
        {"UTF-16BE with CR LF", std::string("\xFE\xFF\0a\0\r\0\n\0b", 10), {"a", "b"}},
        {"UTF-16 with an odd last byte", std::string("\xFF\xFE" "a\0\n\0z", 7), {"a", "z"}},
    };
    for (const Case& c : cases)
        for (std::size_t buffer : {16u, 17u, 256u * 1024u})
            EXPECT_EQ(read_lines(c.bytes, buffer, c.choice), c.lines) << c.name << " (buffer " << buffer << ")";

    // The end of each line is reported as it was read, not as the format names it, and a last line
    // without one reports an empty end.
    std::vector<std::string> ends;
    read_lines("a\nb\r\nc", 16, lf, &ends);
    EXPECT_EQ(ends, (std::vector<std::string>{"\n", "\r\n", ""}));
}

TEST(LineReaderText, CharactersNeverCutASequence) {
    for (std::size_t buffer : {16u, 256u * 1024u}) {
        TempDir dir;
        std::string err;
        // 15 ASCII bytes, then a 3-byte euro sign across the 16-byte buffer's edge.
        LineReader r(*open_for_reading(dir.write("src", std::string(15, 'a') + "\xE2\x82\xAC" "b\xE9"), err), buffer);
        std::vector<std::string> got;
        std::string_view piece;
        while (r.next_chars(8, piece))
            got.emplace_back(piece);
        // Pieces are measured in characters: the second holds seven letters and the euro sign, 8
        // characters in 10 bytes. The last is shorter because the text ends there, and its lone
        // 0xE9 counts as one character.
        EXPECT_EQ(got, (std::vector<std::string>{"aaaaaaaa", "aaaaaaa\xE2\x82\xAC", "b\xE9"})) << buffer;
    }
}

// next_line stops at the first LF, inside the open quote, so the splitter has to fetch two more
// lines from the reader it is given. It joins them with the ends the reader reports, here "\n" and
// then "\r\n"; a fixed line end would alter the field.
TEST(SplitText, AFieldContinuedOverLfLinesKeepsTheLineEndItRead) {
    LineReader r = LineReader::from_text("x,\"first\nsecond\r\nthird\",y\n");
    r.use_format(TextFormat{Encoding::Western, LineEnds::LF, false});
    std::string_view line;
    ASSERT_TRUE(r.next_line(line));
    FieldSplitter splitter;
    std::vector<Field> fields;
    ASSERT_EQ(splitter.split(line, r, fields), SplitResult::Ok);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[1].text, "first\nsecond\r\nthird");
}

// The frame gives a destination the source's byte-order mark once, at its start.
TEST(FrameText, MarksAndUtf16ReachTheDestination) {
    // The smallest possible method: it passes lines on unchanged, so whatever else differs between
    // source and destination comes from the frame around it.
    class Copy final : public LineMethod {
    public:
        Step convert_line(std::string_view line, JobContext& ctx) override {
            ctx.destination.write_record(line);
            return Step::Counted;
        }
    };
    struct Case {
        const char* name;
        std::string source;
        std::string before; // the destination's content before the run
        std::string after;
        Encoding encoding;
    };
    // Records are written with CR LF even when the source uses LF. A mark goes only to the start
    // of an empty destination; after "x\r\n" it would land in the middle of the text. UTF-16 is
    // written as UTF-8 with the UTF-8 mark, yet the result still reports the encoding of the
    // source.
    const std::vector<Case> cases = {
        {"UTF-8 BOM to a new file", "\xEF\xBB\xBF" "a\nb\n", "", "\xEF\xBB\xBF" "a\r\nb\r\n", Encoding::Utf8},
        {"UTF-8 BOM appended", "\xEF\xBB\xBF" "a\n", "x\r\n", "x\r\na\r\n", Encoding::Utf8},
        {"UTF-16LE written as UTF-8", std::string("\xFF\xFE\xE9\0\r\0\n\0", 8), "", "\xEF\xBB\xBF\xC3\xA9\r\n",
         Encoding::Utf16LE},
        {"no mark, no mark", "a\r\n", "", "a\r\n", Encoding::Western},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testing::ScriptedHost host;
        host.accept_unscripted = true;
        Copy copy;
        const std::string dst = dir.path("out.txt");
        // Without earlier content no file is made, so the run has to create the destination
        // itself.
        if (!c.before.empty())
            dir.write("out.txt", c.before);
        JobResult r = run_job(host, {dir.write("in.txt", c.source), dst}, JobPolicy{}, copy);
        EXPECT_EQ(read_file(dst), c.after) << c.name;
        EXPECT_EQ(r.text.encoding, c.encoding) << c.name;
    }
}

} // namespace
} // namespace tabrino
