// The text helpers: detection under every choice, the UTF-8 walk against the
// standard's table of well-formed sequences, the UTF-16 decoder fed in pieces
// against one piece (and back to the units it read), typed text for a Western file.
//
// Input: byte 0 gives the size of the decoder's pieces (0: one byte each); the
// rest is the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_format.h"
#include "fuzz_support.h"

using namespace tabrino;

namespace {

// The length of the well-formed UTF-8 sequence at the start of s, 0 when none
// (the standard's table 3-7, written out).
std::size_t well_formed(std::string_view s) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    auto in = [&](std::size_t i, unsigned lo, unsigned hi) {
        return i < s.size() && b(i) >= lo && b(i) <= hi;
    };
    const unsigned c = b(0);
    if (c <= 0x7F)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

void check_utf8(std::string_view s) {
    bool valid = true;
    // Where each character starts: a well-formed sequence, or a byte of none.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = well_formed(s.substr(i));
        FUZZ_CHECK(utf8_sequence(s.data() + i, s.data() + s.size()) == n);
        starts.push_back(i);
        valid = valid && n > 0;
        i += n > 0 ? n : 1;
    }
    const std::size_t chars = starts.size();
    FUZZ_CHECK(utf8_length(s) == chars);
    // Prefixes end where characters start, never inside a sequence.
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, chars / 3, chars / 2, chars})
        FUZZ_CHECK(utf8_prefix(s, k) == (k < chars ? starts[k] : s.size()));
    FUZZ_CHECK(utf8_prefix(s, chars + 1) == s.size());
    FUZZ_CHECK(is_utf8(s) == valid);
    if (valid) {
        // A valid text cut anywhere is valid allowing a cut end.
        for (std::size_t cut = s.size() >= 4 ? s.size() - 4 : 0; cut < s.size(); ++cut)
            FUZZ_CHECK(is_utf8(s.substr(0, cut), true));
    }
    bool high = false;
    for (char c : s)
        high = high || static_cast<unsigned char>(c) >= 0x80;
    FUZZ_CHECK(has_high_bytes(s) == high);
}

void check_detection(std::string_view s) {
    for (int e = 0; e < 3; ++e)
        for (int l = 0; l < 3; ++l) {
            TextChoice choice{static_cast<EncodingChoice>(e), static_cast<LineEndsChoice>(l)};
            TextFormat f = detect_text(s, choice);
            if (choice.line_ends != LineEndsChoice::Automatic)
                FUZZ_CHECK((f.line_ends == LineEnds::LF) ==
                           (choice.line_ends == LineEndsChoice::LF));
            if (choice.encoding == EncodingChoice::Western)
                FUZZ_CHECK(f.encoding == Encoding::Western && !f.bom);
            if (choice.encoding == EncodingChoice::Utf8)
                FUZZ_CHECK(f.encoding == Encoding::Utf8);
            if (f.bom)
                FUZZ_CHECK(s.size() >= f.bom_size());
            if (choice.encoding == EncodingChoice::Automatic && f.encoding == Encoding::Utf8 &&
                !f.bom)
                FUZZ_CHECK(has_high_bytes(s));
        }
}

// The units of a decoder's output: UTF-8 read loosely (surrogates come through
// as three-byte forms), written back as UTF-16. Exact when the input had an even length.
std::string units_of(std::string_view u8, bool big_endian) {
    std::string out;
    auto put = [&](char32_t u) {
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    };
    for (std::size_t i = 0; i < u8.size();) {
        auto b = [&](std::size_t k) {
            return static_cast<char32_t>(static_cast<unsigned char>(u8[i + k]));
        };
        const std::size_t n = b(0) < 0x80 ? 1 : b(0) < 0xE0 ? 2 : b(0) < 0xF0 ? 3 : 4;
        FUZZ_CHECK(i + n <= u8.size());
        char32_t c = n == 1 ? b(0) : b(0) & (char32_t{0x7F} >> n);
        for (std::size_t k = 1; k < n; ++k)
            c = (c << 6) | (b(k) & 0x3F);
        i += n;
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

void check_utf16(std::string_view s, std::size_t piece) {
    for (bool big_endian : {false, true}) {
        std::string whole, in_pieces;
        Utf16Decoder one(big_endian);
        one.decode(s, whole);
        one.finish(whole);
        Utf16Decoder many(big_endian);
        for (std::size_t at = 0; at < s.size(); at += piece)
            many.decode(s.substr(at, piece), in_pieces);
        many.finish(in_pieces);
        FUZZ_CHECK(whole == in_pieces);
        if (s.size() % 2 == 0)
            FUZZ_CHECK(units_of(whole, big_endian) == s);
    }
}

void check_typed(std::string_view s) {
    std::string out, error;
    TextFormat utf8{Encoding::Utf8, LineEnds::CR, false};
    FUZZ_CHECK(typed_text_for(s, utf8, out, error) && out == s);
    TextFormat western;
    out.clear();
    if (!typed_text_for(s, western, out, error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    if (!is_utf8(s)) {
        FUZZ_CHECK(out == s);
        return;
    }
    // One byte a character, which reads back as the typed text.
    FUZZ_CHECK(out.size() == utf8_length(s));
    std::string back;
    for (char c : out)
        append_utf8(western_char(static_cast<unsigned char>(c)), back);
    FUZZ_CHECK(back == s);
}

// Every byte of the code page round-trips through its character.
bool code_page_round_trips() {
    for (int b = 0; b < 256; ++b)
        FUZZ_CHECK(western_byte(western_char(static_cast<unsigned char>(b))) == b);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool code_page = code_page_round_trips();
    (void)code_page;
    if (size < 1)
        return 0;
    const std::size_t piece = data[0] == 0 ? 1 : data[0];
    const std::string_view s(reinterpret_cast<const char *>(data) + 1, size - 1);
    check_utf8(s);
    check_detection(s);
    check_utf16(s, piece);
    check_typed(s);
    return 0;
}
