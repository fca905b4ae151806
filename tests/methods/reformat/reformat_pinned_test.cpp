/*
 * Feeds seeded random values through the engine and compares the collected text with a fixed
 * 64-bit digest. One test formats values with Picture directly; the other writes whole source
 * files and random spec rows, runs a ReformatSession on them, and records its messages, result and
 * output bytes. Each test draws from a single Random, so adding, dropping or reordering one draw
 * changes the inputs after it and with them the digest. On a mismatch the pinned transcript is
 * read to name the first line that differs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <random>

#include "methods/reformat/reformat_run.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

// Seeded random inputs whose whole output is pinned by a digest, so that work on
// the engine's speed cannot change a single byte unnoticed. Set TABRINO_PIN_DUMP
// to a file name to get the transcript behind a digest for comparison.
namespace tabrino {
namespace {

// mt19937's sequence is fixed by the standard; the distributions are not.
struct Random {
    std::mt19937 rng;
    explicit Random(std::uint32_t seed) : rng(seed) {}
    // n must not be 0. The plain remainder replaces a standard distribution so that the same draw
    // gives the same pick with every library.
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng() % n); }
    bool one_in(std::size_t n) { return pick(n) == 0; }
    // Gives 1 to max digits, leading zeros included; max must be at least 1.
    std::string digits(std::size_t max) {
        std::string s;
        for (std::size_t k = pick(max) + 1; k > 0; --k)
            s.push_back(static_cast<char>('0' + pick(10)));
        return s;
    }
    template <std::size_t N>
    const char* of(const char* const (&list)[N]) { return list[pick(N)]; }
};

// Values shaped like the numbers, dates and texts of real files, near misses included.
std::string random_value(Random& r) {
    static const char* const kMonths[] = {"Feb", "feb", "February", "Sept", "Dec", "Xyz"};
    static const char* const kTexts[] = {"", " ", "  Anna  Maria ", "O'Brien", "x", "\xE9t\xE9",
                                         "1e", "1.2.3", "$5", "12:30", "1:45:10 PM", "23:60",
                                         "12/31/1999 23:59", "-", "+", ".", "1,2", "1,,000"};
    std::string v;
    // Of eight equal chances, one gives a fixed text, two a number, two a date in digits, one a
    // date with a month name, and the last two a jumble of characters.
    switch (r.pick(8)) {
    case 0: v = r.of(kTexts); break;
    case 1:
    case 2: {
        if (r.one_in(4))
            v += r.one_in(2) ? "-" : "+";
        // Up to 24 digits now and then, which is more than a double can hold exactly.
        std::string whole = r.digits(r.one_in(8) ? 24 : 7);
        if (r.one_in(3)) { // grouped, sometimes wrongly
            std::string g;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                // A comma goes in where a multiple of three digits is left: in "12345" at i = 2,
                // with three left, giving "12,345". One in ten is dropped, so wrongly grouped
                // numbers occur too.
                if (i > 0 && (whole.size() - i) % 3 == 0)
                    g += r.one_in(10) ? "" : ",";
                g += whole[i];
            }
            whole = g;
        }
        // Without the whole part the value may be ".5", a sign alone, or empty.
        if (!r.one_in(5))
            v += whole;
        if (r.one_in(2))
            v += "." + (r.one_in(4) ? std::string() : r.digits(r.one_in(6) ? 20 : 4));
        // Three exponent digits can go past the range of a double, as in "1e999".
        if (r.one_in(6))
            v += std::string(r.one_in(2) ? "e" : "E") + (r.one_in(2) ? "-" : "") + r.digits(3);
        if (r.one_in(8))
            v = " " + v + "  ";
        break;
    }
    case 3:
    case 4: {
        const char* sep = r.one_in(4) ? "-" : (r.one_in(5) ? "." : "/");
        // Day and month are not held to their ranges, so impossible dates such as "99/45/1997"
        // come up beside real ones.
        v = r.digits(2) + sep + r.digits(2) + sep + (r.one_in(2) ? r.digits(2) : r.digits(4));
        if (r.one_in(4))
            v = r.digits(4) + "-" + r.digits(2) + "-" + r.digits(2);
        if (r.one_in(5))
            v += " " + r.digits(2) + ":" + r.digits(2) + (r.one_in(2) ? " PM" : "");
        break;
    }
    case 5: {
        std::string m = r.of(kMonths);
        v = r.one_in(2) ? r.digits(2) + "-" + m + "-" + r.digits(4)
                        : m + " " + r.digits(2) + ", " + r.digits(r.one_in(3) ? 2 : 4);
        break;
    }
    default: {
        static const std::string kAlphabet = "ab Z,.-/09:\"\xE9\xC4";
        for (std::size_t k = r.pick(12); k > 0; --k)
            v.push_back(kAlphabet[r.pick(kAlphabet.size())]);
        break;
    }
    }
    return v;
}

// Both tests depend on the order and number of these entries: one walks the list, the other picks
// by index. A new picture therefore changes both digests.
const char* const kPictures[] = {
    "#,##0.00", "#0.00", "mm/dd/yy", "mmddyy", "yymmdd", "0", "#", "0.###", "#,##0", "#,#", "0%",
    "0.0%", "0.00E+00", "##0.0E-0", "#,##0.00;(#,##0.00)", "0;-0;\"zero\"", "0.00;;", "$#,##0.00",
    "#,##0,", "0.0,,\" M\"", "\"No.\" 000", "\\#0", ".00", "#.#", "00000", "d-mmm-yyyy",
    "dddd, mmmm d, yyyy", "ddd dd/mm/yyyy", "yyyy-mm-dd hh:nn:ss", "h:mm AM/PM", "hh:mm:ss a/p",
    "m/d/yy h:mm", "mmmm", "yy", "\"literal only\"", "text", "0.0#;-0.0#;0", "#,##0.00 \"EUR\"",
};

std::uint64_t digest(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : text) {
        // Without the cast, a byte such as \xE9 would be sign-extended where char is signed, and
        // the digest would depend on the platform. The multiplication wraps modulo 2^64.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Called before the comparison, so the transcript is there even when the digest fails. Opening the
// file empties it: with both tests in one run, only the later transcript remains.
void dump(const std::string& text) {
    if (const char* path = std::getenv("TABRINO_PIN_DUMP"))
        std::ofstream(path, std::ios::binary) << text;
}

// The transcript against its pinned digest and, when they differ, against the
// pinned transcript in tests/methods/reformat/pinned/, naming the first line that
// differs so that the change can be read, not only noticed.
void expect_pinned(const std::string& transcript, std::uint64_t pinned, const char* name) {
    if (digest(transcript) == pinned)
        return;
    const std::string reference =
        testing::read_file(std::string(TABRINO_TEST_SOURCE_DIR) + "/methods/reformat/pinned/" + name);
    std::istringstream now(transcript), then(reference);
    std::string a, b;
    for (std::size_t n = 1;; ++n) {
        // Both streams are read on every pass to keep them in step. The flags, not the strings,
        // tell that a side has ended, since a failed getline may leave old text behind.
        const bool more_now = static_cast<bool>(std::getline(now, a));
        const bool more_then = static_cast<bool>(std::getline(then, b));
        if (!more_now && !more_then)
            break;
        if (more_now != more_then || a != b) {
            ADD_FAILURE() << name << " differs first at line " << n << ":\n  pinned: " << (more_then ? b : "(end)")
                          << "\n  now:    " << (more_now ? a : "(end)");
            return;
        }
    }
    // Reached when every line matches although the digest does not. getline drops line ends, so a
    // transcript that differs only in its last newline also lands here.
    ADD_FAILURE() << name << ": the digest " << digest(transcript) << " is not the pinned " << pinned
                  << ", but the text equals the pinned transcript (is it out of date?)";
}

TEST(ReformatPinned, PictureOutputsOfRandomValues) {
    Random r(1997);
    FormatLocale european = FormatLocale::plain();
    european.decimal_point = ',';
    european.thousands_separator = '.';
    european.date_order = DateOrder::DayMonthYear;
    std::string transcript;
    for (const char* pattern : kPictures) {
        Picture picture(pattern);
        for (int i = 0; i < 400; ++i) {
            std::string value = random_value(r);
            // The output starts with a bracket, so the transcript also shows that format appends
            // to what is there. The closing "+" or "-" records its return value.
            std::string out = "[";
            bool changed = picture.format(value, r.one_in(5) ? european : FormatLocale::plain(), out);
            transcript += pattern + std::string("|") + value + "|" + out + (changed ? "]+\n" : "]-\n");
        }
    }
    dump(transcript);
    expect_pinned(transcript, 12137494439049601219ull, "picture_outputs.txt");
}

TEST(ReformatPinned, WholeRunsOnRandomFilesAndSpecs) {
    // The formats that may end a run come last; most runs go without them.
    static const char* const kFormats[] = {
        "", "", "", "Upper Case", "Lower Case", "Proper Case", "Left Trim", "Right Trim",
        "All Trim", "Alpha", "Blank", "Truncate=3", "Truncate=0", "Decimalize",
        "MASK=[1][2]-[3][4][5]", "mask=([3])", "MASK=[2", "MASK=[0]", "Numeric", "Truncate=x"};
    static const char* const kSeparators[] = {" ", ", ", "", "-[", "[ 1 ]"};
    Random r(6);
    testing::TempDir dir;
    std::string source = dir.path("in.csv");
    std::string output = dir.path("TEMP.TXT");
    std::string transcript;
    for (int run = 0; run < 150; ++run) {
        std::size_t fields = r.pick(5) + 1;
        std::string bytes;
        for (std::size_t rec = r.pick(30); rec > 0; --rec) {
            // The field loop below draws again at every check of its condition. Only the check at
            // the last field can end a record early, leaving it one field short, but the other
            // draws still advance the generator and belong to the pinned sequence.
            if (r.one_in(15))
                bytes += r.one_in(2) ? "" : "   ";
            else
                for (std::size_t f = 0; f < fields - (r.one_in(6) ? 1 : 0); ++f) {
                    if (f > 0)
                        bytes += ",";
                    std::string v = random_value(r);
                    // A value with a comma must be quoted or it would split into two fields.
                    // Quotes inside a value are not doubled, so irregular quoting reaches the
                    // reader as well.
                    bool quote = r.one_in(2) || v.find(',') != std::string::npos;
                    bytes += quote ? "\"" + v + "\"" : v;
                }
            bytes += r.one_in(10) ? "\r" : "\r\n";
        }
        std::ofstream(source, std::ios::binary) << bytes;
        // An output left by the previous run would bring up the question about appending.
        std::remove(output.c_str());

        std::vector<SpecRow> rows(fields + kEmptyRowsAfterSample);
        for (std::size_t i = 0; i < fields + 2; ++i) {
            SpecRow& row = rows[i];
            // Only a risky row may name a field up to three past the record, or use the last two
            // formats. With 2 fields, an ordinary row picks from 1 to 2 and a risky one from 1 to
            // 5.
            bool risky = r.one_in(30);
            if (!r.one_in(4))
                row.lineup = std::to_string(r.pick(fields + (risky ? 3 : 0)) + 1) + "  F";
            if (r.one_in(5)) {
                std::size_t merges = r.pick(3);
                row.text = r.one_in(4) ? " x" : "";
                for (std::size_t m = 0; m < merges; ++m)
                    row.text += "[" + std::to_string(r.pick(fields + (risky ? 3 : 0)) + 1) +
                                (r.one_in(6) ? "" : "]") + r.of(kSeparators);
            }
            row.format = r.one_in(3) ? kPictures[r.pick(std::size(kPictures))]
                                     : kFormats[r.pick(std::size(kFormats) - (risky ? 0 : 2))];
        }
        testing::ScriptedHost host;
        host.accept_unscripted = true;
        ReformatSession session;
        JobResult result = session.run(host, {source, output, rows, FormatLocale::plain()});
        for (const Message& m : host.asked) {
            // The temporary folder's name changes from run to run.
            std::string text = m.text;
            for (std::size_t at; (at = text.find(dir.root().string())) != std::string::npos;)
                text.replace(at, dir.root().string().size(), "DIR");
            transcript += "? " + text + "\n";
        }
        // The outcome goes in as its enumerator's number, so reordering JobResult::Outcome changes
        // the digest.
        transcript += "= " + std::to_string(static_cast<int>(result.outcome)) + " " +
                      std::to_string(result.count) + "\n" + testing::read_file(output) + "\n";
    }
    dump(transcript);
    expect_pinned(transcript, 258060739430099146ull, "whole_runs.txt");
}

} // namespace
} // namespace tabrino
