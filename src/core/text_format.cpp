/*
 * Works out from a file's first bytes how they encode text and where lines end, and converts
 * between that text, UTF-8 and the Windows-1252 code page. The strict sequence check,
 * utf8_sequence, is the base: validation, character counting and typed-text conversion step
 * through text by its answer. Detection looks at byte-order marks first, then at the bytes
 * themselves, and runs UTF-16 through the decoder before it searches for line ends. The decoder
 * carries a cut unit or surrogate pair from call to call, so the pieces of a stream must be given
 * in order and finish() called last.
 */
#include "core/text_format.h"

#include <cstdio>
#include <cstring>

namespace tabrino {

namespace {

// The characters of bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
// Bytes the code page leaves open keep the C1 control of their own number.
constexpr char16_t kWestern80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Like utf8_sequence, but a sequence cut off by `end` counts as valid.
bool valid_or_cut(const char* p, const char* end) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    std::size_t need = u[0] >= 0xF0 ? 4 : u[0] >= 0xE0 ? 3 : 2;
    if (u[0] < 0xC2 || u[0] > 0xF4 || static_cast<std::size_t>(e - u) >= need)
        return false;
    // Check the bytes that are there with a full sequence's rules.
    unsigned char lo = 0x80, hi = 0xBF;
    // Four lead bytes narrow the range of the second byte: E0 and F0 to shut out overlong forms,
    // ED surrogates, F4 values past U+10FFFF. Later bytes take the full continuation range.
    if (u[0] == 0xE0) lo = 0xA0;
    if (u[0] == 0xED) hi = 0x9F;
    if (u[0] == 0xF0) lo = 0x90;
    if (u[0] == 0xF4) hi = 0x8F;
    for (const unsigned char* q = u + 1; q < e; ++q) {
        if (q == u + 1 ? (*q < lo || *q > hi) : !continuation(*q))
            return false;
    }
    return true;
}

} // namespace

std::string TextFormat::describe() const {
    std::string s;
    switch (encoding) {
    case Encoding::Western: s = "Western (Windows-1252)"; break;
    case Encoding::Utf8: s = bom ? "UTF-8 with BOM" : "UTF-8"; break;
    case Encoding::Utf16LE: s = "UTF-16LE, written as UTF-8"; break;
    case Encoding::Utf16BE: s = "UTF-16BE, written as UTF-8"; break;
    }
    s += line_ends == LineEnds::LF ? ", LF line ends" : ", CR LF line ends";
    return s;
}

// The lead byte is read before the room is measured, so p must be below end. Each longer form
// checks avail before it touches its further bytes, so the returned length never passes end.
std::size_t utf8_sequence(const char* p, const char* end) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto avail = static_cast<std::size_t>(end - p);
    const unsigned char c = u[0];
    if (c < 0x80)
        return 1;
    // 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and F5 upwards
    // would pass U+10FFFF.
    if (c < 0xC2 || c > 0xF4)
        return 0;
    if (c < 0xE0)
        return avail >= 2 && continuation(u[1]) ? 2 : 0;
    if (c < 0xF0) {
        if (avail < 3 || !continuation(u[1]) || !continuation(u[2]))
            return 0;
        if ((c == 0xE0 && u[1] < 0xA0) || (c == 0xED && u[1] > 0x9F))
            return 0; // overlong, or a surrogate
        return 3;
    }
    if (avail < 4 || !continuation(u[1]) || !continuation(u[2]) || !continuation(u[3]))
        return 0;
    if ((c == 0xF0 && u[1] < 0x90) || (c == 0xF4 && u[1] > 0x8F))
        return 0; // overlong, or past U+10FFFF
    return 4;
}

std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    // Each step is at least one byte, even on an invalid one, and stops at end at the latest, so
    // the loop finishes on any input.
    while (p < end) {
        p += utf8_char_size(p, end);
        ++n;
    }
    return n;
}

std::size_t utf8_prefix(std::string_view s, std::size_t chars) {
    const char* p = s.data();
    const char* end = p + s.size();
    for (; chars > 0 && p < end; --chars)
        p += utf8_char_size(p, end);
    return static_cast<std::size_t>(p - s.data());
}

bool has_high_bytes(std::string_view s) {
    // Eight bytes at a time: any high bit set in the word.
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        // memcpy allows a load from any alignment, and the mask tests all eight bytes alike, so
        // byte order does not matter.
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if ((w & 0x8080808080808080ULL) != 0)
            return true;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return true;
    return false;
}

// Empty and pure ASCII texts are valid too, so a true result alone does not show that multi-byte
// characters are present.
bool is_utf8(std::string_view s, bool allow_cut_end) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        std::size_t n = utf8_sequence(p, end);
        if (n == 0)
            return allow_cut_end && valid_or_cut(p, end);
        p += n;
    }
    return true;
}

char32_t western_char(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWestern80[byte - 0x80] : char32_t{byte};
}

// The open bytes are found through their own table entries, so U+0081 gives 0x81, but U+0080 gives
// -1 because 0x80 stands for U+20AC.
int western_byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kWestern80[i] == c)
            return 0x80 + i;
    return -1;
}

// The lead byte takes the top bits and each further byte six more: U+20AC becomes E2 82 AC.
void append_utf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void Utf16Decoder::decode(std::string_view in, std::string& out) {
    std::size_t i = 0;
    auto unit_at = [&](unsigned char a, unsigned char b) -> char32_t {
        return big_endian_ ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
    };
    // high_ holds a high surrogate awaiting its partner, with 0 for none. D83D then DE00 gives
    // 0x10000 + 0xF400 + 0x200 = U+1F600. A unit that does not complete the pair is still handled
    // below, and may itself be a new high surrogate.
    auto take = [&](char32_t u) {
        if (high_ != 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                append_utf8(0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00), out);
                high_ = 0;
                return;
            }
            append_utf8(high_, out); // a high surrogate without its pair is kept as it is
            high_ = 0;
        }
        if (u >= 0xD800 && u <= 0xDBFF)
            high_ = u;
        else
            append_utf8(u, out);
    };
    // The kept byte is the first half of its unit, so it must be joined with in[0] before the rest
    // is paired up. Empty input leaves it waiting.
    if (pending_byte_ >= 0 && !in.empty()) {
        take(unit_at(static_cast<unsigned char>(pending_byte_), static_cast<unsigned char>(in[0])));
        pending_byte_ = -1;
        i = 1;
    }
    for (; i + 2 <= in.size(); i += 2)
        take(unit_at(static_cast<unsigned char>(in[i]), static_cast<unsigned char>(in[i + 1])));
    if (i < in.size())
        pending_byte_ = static_cast<unsigned char>(in[i]);
}

void Utf16Decoder::finish(std::string& out) {
    // The surrogate came before any odd byte in the stream, so it is written first. Both are
    // reset, which leaves the decoder ready for another stream.
    if (high_ != 0) {
        append_utf8(high_, out);
        high_ = 0;
    }
    if (pending_byte_ >= 0) {
        out.push_back(static_cast<char>(pending_byte_));
        pending_byte_ = -1;
    }
}

TextFormat detect_text(std::string_view head, TextChoice choice) {
    TextFormat f;
    const bool automatic = choice.encoding == EncodingChoice::Automatic;
    // A forced UTF-8 choice still recognises its mark, so that it is not read as text; under
    // forced Western those three bytes are text.
    if (head.starts_with(kUtf8Bom) && choice.encoding != EncodingChoice::Western) {
        f.encoding = Encoding::Utf8;
        f.bom = true;
    } else if (automatic && head.starts_with("\xFF\xFE")) {
        f.encoding = Encoding::Utf16LE;
        f.bom = true;
    } else if (automatic && head.starts_with("\xFE\xFF")) {
        f.encoding = Encoding::Utf16BE;
        f.bom = true;
    } else if (choice.encoding == EncodingChoice::Utf8) {
        f.encoding = Encoding::Utf8;
    } else if (automatic && has_high_bytes(head) && is_utf8(head, head.size() >= kDetectionBytes)) {
        f.encoding = Encoding::Utf8;
    }

    if (choice.line_ends != LineEndsChoice::Automatic) {
        f.line_ends = choice.line_ends == LineEndsChoice::LF ? LineEnds::LF : LineEnds::CR;
        return f;
    }
    std::string decoded;
    std::string_view text = head.substr(f.bom_size());
    // Raw UTF-16 bytes cannot be searched directly, since a byte 0D may be half of another
    // character such as U+010D. No finish() is needed: a cut last unit is simply left out of the
    // search.
    if (f.utf16()) {
        Utf16Decoder d(f.encoding == Encoding::Utf16BE);
        d.decode(text, decoded);
        text = decoded;
    }
    // A start with both kinds, or with neither, keeps the default CR rule.
    if (text.find('\r') == std::string_view::npos && text.find('\n') != std::string_view::npos)
        f.line_ends = LineEnds::LF;
    return f;
}

bool typed_text_for(std::string_view typed, const TextFormat& run, std::string& out, std::string& error) {
    if (run.utf8() || !has_high_bytes(typed) || !is_utf8(typed)) {
        out.assign(typed);
        return true;
    }
    // typed must not view out, which is emptied before typed is read.
    out.clear();
    const char* p = typed.data();
    const char* end = p + typed.size();
    while (p < end) {
        // The text has passed is_utf8, so a length of 1 means ASCII and the longer lengths can be
        // unpacked without further checks. E2 82 AC gives U+20AC, which is written as byte 0x80.
        std::size_t n = utf8_char_size(p, end);
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        char32_t c = u[0];
        if (n == 2)
            c = ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
        else if (n == 3)
            c = ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
        else if (n == 4)
            c = ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
        int byte = western_byte(c);
        if (byte < 0) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            error = "The character " + std::string(code) + " (\"" + std::string(p, n) +
                    "\") cannot be written to this file: its Western (Windows-1252) code page has "
                    "no such character. Nothing was converted.";
            return false;
        }
        out.push_back(static_cast<char>(byte));
        p += n;
    }
    return true;
}

} // namespace tabrino
