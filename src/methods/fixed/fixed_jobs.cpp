#include "methods/fixed/fixed_jobs.h"

#include <algorithm>
#include <cassert>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/case_table.h"
#include "core/line_blocks.h"
#include "core/text_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabrino {

namespace {

// Writes n fill characters without building them per record.
void write_fill(RecordWriter& out, char c, std::size_t n) {
    static constexpr std::size_t kChunk = 256;
    static const std::string spaces(kChunk, ' ');
    static const std::string zeros(kChunk, '0');
    const std::string& block = c == ' ' ? spaces : zeros;
    while (n > 0) {
        std::size_t k = std::min(n, kChunk);
        out.write(std::string_view(block.data(), k));
        n -= k;
    }
}

// The value padded to d more characters by the flag.
void write_placed(RecordWriter& out, std::string_view value, std::size_t d, Fill fill) {
    switch (fill) {
    case Fill::Left:
        out.write(value);
        write_fill(out, ' ', d);
        break;
    case Fill::Right:
        write_fill(out, ' ', d);
        out.write(value);
        break;
    case Fill::Zero:
        write_fill(out, '0', d);
        out.write(value);
        break;
    }
}

// Records whose worst-case size stays below this are built straight in the
// writer's buffer; a larger one (absurd widths or huge lines) goes through the
// piecewise writes, which never grow the buffer for padding.
constexpr std::size_t kDirectLimit = 64 * 1024;
// Slack after a record for the sixteen-byte stores below.
constexpr std::size_t kSlack = RecordWriter::kStoreSlack;

// The bytes [b, e) without leading and trailing spaces. Padding runs are
// skipped eight bytes at a time.
inline std::string_view trim_range(const char* b, const char* e) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t spaces = 0x2020202020202020ULL;
        std::uint64_t word;
        while (e - b >= 8) {
            std::memcpy(&word, e - 8, 8);
            if (const std::uint64_t x = word ^ spaces; x != 0) {
                // The highest byte is the last character: count the spaces there.
                e -= std::countl_zero(x) / 8;
                while (e - b >= 8) {
                    std::memcpy(&word, b, 8);
                    if (const std::uint64_t y = word ^ spaces; y != 0) {
                        b += std::countr_zero(y) / 8;
                        return {b, static_cast<std::size_t>(e - b)};
                    }
                    b += 8;
                }
                break;
            }
            e -= 8;
        }
    }
    while (e > b && e[-1] == ' ')
        --e;
    while (b < e && *b == ' ')
        ++b;
    return {b, static_cast<std::size_t>(e - b)};
}

// The trimmed characters of the line from 1-based `start`, at most `length`.
inline std::string_view cut_trimmed(std::string_view line, std::size_t start, std::size_t length) {
    assert(start >= 1 && "spec file positions count from 1");
    if (start > line.size())
        return {};
    const char* b = line.data() + (start - 1);
    const std::size_t room = line.size() - (start - 1);
    return trim_range(b, b + (length < room ? length : room));
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// utf8_char_size with the two-byte letters of the Latin, Greek and Cyrillic
// scripts decided here rather than by a call.
inline std::size_t char_size(const char* p, const char* end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80)
        return 2;
    return utf8_char_size(p, end);
}

// Moves p over up to n UTF-8 characters (an invalid byte is one), taking n down
// by the characters passed: n is left above 0 only when the text ends first.
// Runs of ASCII are passed up to eight bytes at a time.
inline const char* skip_chars(const char* p, const char* end, std::size_t& n) {
    while (n > 0 && p < end) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t high = word & kHighBits;
            std::size_t ascii = high == 0 ? 8 : 0;
            if constexpr (std::endian::native == std::endian::little) {
                // The ASCII bytes before the first high one.
                if (high != 0)
                    ascii = static_cast<std::size_t>(std::countr_zero(high) / 8);
            }
            if (ascii > 0) {
                const std::size_t take = ascii < n ? ascii : n;
                p += take;
                n -= take;
                continue;
            }
        }
        p += char_size(p, end);
        --n;
    }
    return p;
}

// Some bytes of a UTF-8 text and the characters they hold.
struct Chars {
    std::string_view bytes;
    std::size_t count = 0;
};

// The first `width` characters of a UTF-8 value (all of it when shorter).
inline Chars first_chars(std::string_view value, std::size_t width) {
    std::size_t left = width;
    const char* e = skip_chars(value.data(), value.data() + value.size(), left);
    return {{value.data(), static_cast<std::size_t>(e - value.data())}, width - left};
}

// Character positions in one UTF-8 line. Definitions usually follow each other,
// so each cut goes on from where the last one ended and starts over only when a
// definition looks back.
class CharCursor {
public:
    explicit CharCursor(std::string_view line)
        : begin_(line.data()), end_(line.data() + line.size()), p_(begin_) {}

    // At most `length` characters from 1-based character `start`; nothing when
    // the line ends before start.
    Chars cut(std::size_t start, std::size_t length) {
        assert(start >= 1 && "spec file positions count from 1");
        if (start - 1 < index_) {
            p_ = begin_;
            index_ = 0;
        }
        std::size_t n = start - 1 - index_;
        p_ = skip_chars(p_, end_, n);
        index_ = start - 1 - n;
        if (n > 0)
            return {};
        const char* b = p_;
        n = length;
        p_ = skip_chars(p_, end_, n);
        index_ += length - n;
        return {{b, static_cast<std::size_t>(p_ - b)}, length - n};
    }

private:
    const char* begin_;
    const char* end_;
    const char* p_;
    std::size_t index_ = 0; // characters before p_
};

// The cut without its leading and trailing spaces, and the characters left:
// a space is one byte and one character.
inline Chars trimmed(Chars c) {
    const std::string_view v = trim_range(c.bytes.data(), c.bytes.data() + c.bytes.size());
    return {v, c.count - (c.bytes.size() - v.size())};
}

// Bytes that `length` characters of a line of n bytes may take.
inline std::size_t utf8_room(std::size_t length, std::size_t n) {
    return length < n / 4 ? 4 * length : n;
}

// n fill characters at o; o needs kSlack bytes of room past n.
inline char* fill_in(char* o, char c, std::size_t n) {
    if (n <= 64) {
        char block[16];
        std::memset(block, c, 16);
        for (std::size_t k = 0; k < n; k += 16)
            std::memcpy(o + k, block, 16);
        return o + n;
    }
    std::memset(o, c, n);
    return o + n;
}

// The value placed in its width by the flag: padded by width - chars, or not at
// all (chars is its length in characters: its size, but for UTF-8).
inline char* place_in(char* o, std::string_view value, std::size_t chars, const char* end,
                      std::size_t width, Fill fill) {
    const std::size_t d = width > chars ? width - chars : 0;
    if (fill == Fill::Left) {
        o = RecordWriter::copy_blocks(o, value.data(), value.size(), end);
        return fill_in(o, ' ', d);
    }
    o = fill_in(o, fill == Fill::Zero ? '0' : ' ', d);
    return RecordWriter::copy_blocks(o, value.data(), value.size(), end);
}

#if defined(__SSE2__)
// A bit for each of the sixteen bytes at p that is not a space.
inline std::uint32_t non_spaces(const char* p) { return ~equal_bytes(p, _mm_set1_epi8(' ')) & 0xFFFFu; }

// The bytes of a cut at b (a bit each in `cut`) without leading and trailing
// spaces, from two sixteen-byte compares: 32 bytes at b must be readable.
inline std::string_view short_trimmed(const char* b, std::uint32_t cut) {
    const std::uint32_t keep = (non_spaces(b) | non_spaces(b + 16) << 16) & cut;
    if (keep == 0)
        return {b, 0};
    const int first = std::countr_zero(keep);
    return {b + first, static_cast<std::size_t>(std::bit_width(keep)) - static_cast<std::size_t>(first)};
}

// The value's 32 bytes at o, kept up to its size: 32 bytes from the value's
// start must be readable, and o must have 32 bytes of room.
inline char* put_short(char* o, std::string_view v) {
    std::memcpy(o, v.data(), 16);
    std::memcpy(o + 16, v.data() + 16, 16);
    return o + v.size();
}

// 32 fill characters at o, as two blocks.
inline void fill_32(char* o, char c) {
    const __m128i block = _mm_set1_epi8(c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), block);
}

// n fill characters at o, up to 32 of them as two blocks: o needs 32 bytes of room.
inline char* pad(char* o, char c, std::size_t n) {
    if (n > 32)
        return fill_in(o, c, n);
    fill_32(o, c);
    return o + n;
}

// The comma-delimited record of a line that holds every cut whole and whose
// source is readable for WholeCuts::reach bytes from its start.
char* whole_cuts_as_comma(char* const start, const char* line, const WholeCuts& w) {
    char* o = start;
    for (const WholeCuts::Cut& c : w.cuts) {
        // The quotes are stored either way and kept only for a text field.
        *o = '"';
        o += c.quoted;
        o = put_short(o, short_trimmed(line + c.at, c.keep));
        *o = '"';
        o += c.quoted;
        *o++ = ',';
    }
    if (o != start)
        --o;
    o[0] = '\r';
    o[1] = '\n';
    return o + 2;
}

// The same for the restructured record.
char* whole_cuts_restructured(char* o, const char* line, const WholeCuts& w) {
    for (const WholeCuts::Cut& c : w.cuts) {
        const std::string_view v = short_trimmed(line + c.at, c.keep);
        const std::size_t d = c.width > v.size() ? c.width - v.size() : 0;
        if (c.fill == Fill::Left) {
            o = pad(put_short(o, v), ' ', d);
        } else {
            o = put_short(pad(o, c.fill == Fill::Zero ? '0' : ' ', d), v);
        }
    }
    o[0] = '\r';
    o[1] = '\n';
    return o + 2;
}

// Whether a line of bytes is one for the WholeCuts path, in a pass with `room`.
inline bool takes_whole_cuts(const WholeCuts& w, std::string_view line, const char* readable,
                             std::size_t need, std::size_t room) {
    return w.usable && line.size() >= w.line_size &&
           static_cast<std::size_t>(readable - line.data()) >= w.reach && need <= room;
}
#endif

// The writers below count bytes (Utf8 false: every byte one character, as the
// Western code page has it) or UTF-8 characters; the byte versions are the hot
// loops of 8-bit files and are compiled without any trace of the UTF-8 work.

// The value of a field of the line and the characters it holds.
template <bool Utf8>
inline Chars field_value(std::string_view line, [[maybe_unused]] CharCursor& chars, const SpecField& f) {
    if constexpr (Utf8) {
        return trimmed(chars.cut(f.start, f.length));
    } else {
        const std::string_view v = cut_trimmed(line, f.start, f.length);
        return Chars{v, v.size()};
    }
}

// Bytes a line's comma-delimited record may take, kSlack and the record's end
// included; at most `most` when that is enough (the bound is then not exact).
// No value is longer than the line, which needs no pass over the table and is
// exact enough unless the record is very wide.
template <bool Utf8>
std::size_t comma_room(std::size_t n, const FieldTable& table, std::size_t most) {
    std::size_t bound = 2 + kSlack + table.fields.size() * (n + 3);
    if (bound > most) {
        bound = 2 + kSlack;
        for (const SpecField& f : table.fields) {
            if constexpr (Utf8)
                bound += utf8_room(f.length, n) + 3;
            else
                bound += (f.length < n ? f.length : n) + 3;
        }
    }
    return bound;
}

// The record of a line at o, which has comma_room() bytes; returns its end.
// The source may be read up to `end`, past the line's end.
template <bool Utf8>
char* fixed_as_comma_at(char* const start, std::string_view line, const char* end, const FieldTable& table) {
    CharCursor chars(line);
    char* o = start;
    for (const SpecField& f : table.fields) {
        const std::string_view value = field_value<Utf8>(line, chars, f).bytes;
        if (f.numeric) {
            o = RecordWriter::copy_blocks(o, value.data(), value.size(), end);
        } else {
            *o++ = '"';
            o = RecordWriter::copy_blocks(o, value.data(), value.size(), end);
            *o++ = '"';
        }
        *o++ = ',';
    }
    // The comma after the last value becomes the record's end.
    if (o != start)
        --o;
    o[0] = '\r';
    o[1] = '\n';
    return o + 2;
}

template <bool Utf8>
void fixed_as_comma(std::string_view line, const FieldTable& table, RecordWriter& out) {
    const std::size_t bound = comma_room<Utf8>(line.size(), table, kDirectLimit);
    if (bound > kDirectLimit) {
        CharCursor chars(line);
        bool first = true;
        for (const SpecField& f : table.fields) {
            if (!first)
                out.put(',');
            first = false;
            const std::string_view value = field_value<Utf8>(line, chars, f).bytes;
            if (f.numeric) {
                out.write(value);
            } else {
                out.put('"');
                out.write(value);
                out.put('"');
            }
        }
        out.end_record();
        return;
    }
    char* const start = out.reserve(bound);
    char* const o = fixed_as_comma_at<Utf8>(start, line, line.data() + line.size(), table);
    out.commit(static_cast<std::size_t>(o - start));
}

// Bytes a line's restructured record may take, kSlack and the record's end
// included.
template <bool Utf8>
std::size_t restructured_room(std::size_t n, const FieldTable& table) {
    std::size_t bound = 2 + kSlack;
    for (const SpecField& f : table.fields) {
        if constexpr (Utf8) {
            bound += utf8_room(f.length, n) + f.width;
        } else {
            const std::size_t taken = f.length < n ? f.length : n;
            bound += f.width > taken ? f.width : taken;
        }
    }
    return bound;
}

// The record of a line at o, which has restructured_room() bytes; returns its
// end. The source may be read up to `end`, past the line's end.
template <bool Utf8>
char* restructured_at(char* o, std::string_view line, const char* end, const FieldTable& table) {
    CharCursor chars(line);
    for (const SpecField& f : table.fields) {
        const Chars value = field_value<Utf8>(line, chars, f);
        o = place_in(o, value.bytes, value.count, end, f.width, f.fill);
    }
    o[0] = '\r';
    o[1] = '\n';
    return o + 2;
}

template <bool Utf8>
void restructured(std::string_view line, const FieldTable& table, RecordWriter& out) {
    const std::size_t bound = restructured_room<Utf8>(line.size(), table);
    if (bound > kDirectLimit) {
        CharCursor chars(line);
        for (const SpecField& f : table.fields) {
            const Chars value = field_value<Utf8>(line, chars, f);
            std::size_t d = f.width > value.count ? f.width - value.count : 0;
            write_placed(out, value.bytes, d, f.fill);
        }
        out.end_record();
        return;
    }
    char* const start = out.reserve(bound);
    char* const o = restructured_at<Utf8>(start, line, line.data() + line.size(), table);
    out.commit(static_cast<std::size_t>(o - start));
}

// The records of lines in a pass (convert_lines_in_passes): at o when their
// room fits before o_end, kSlack aside; otherwise nullptr, and the frame
// writes the line. UTF-8 lines without a byte above 0x7F are taken by bytes.
template <bool Utf8>
char* comma_in_pass(std::string_view line, const char* readable, const FieldTable& table,
                    [[maybe_unused]] const WholeCuts& cuts, char* o, char* o_end) {
    if constexpr (Utf8) {
        if (!has_high_bytes(line))
            return comma_in_pass<false>(line, readable, table, cuts, o, o_end);
    }
    const std::size_t room = static_cast<std::size_t>(o_end - o) + kSlack;
#if defined(__SSE2__)
    if constexpr (!Utf8) {
        if (takes_whole_cuts(cuts, line, readable, cuts.comma_room, room))
            return whole_cuts_as_comma(o, line.data(), cuts);
    }
#endif
    if (comma_room<Utf8>(line.size(), table, room) > room)
        return nullptr;
    return fixed_as_comma_at<Utf8>(o, line, readable, table);
}

// `most` is a room that any line's record fits in (see most_restructured_room()):
// when the pass has it, the line's own room is not worked out.
template <bool Utf8>
char* restructured_in_pass(std::string_view line, const char* readable, const FieldTable& table,
                           [[maybe_unused]] const WholeCuts& cuts, std::size_t most, char* o, char* o_end) {
    if constexpr (Utf8) {
        if (!has_high_bytes(line))
            return restructured_in_pass<false>(line, readable, table, cuts, most, o, o_end);
    }
    const std::size_t room = static_cast<std::size_t>(o_end - o) + kSlack;
#if defined(__SSE2__)
    if constexpr (!Utf8) {
        if (takes_whole_cuts(cuts, line, readable, cuts.restructured_room, room))
            return whole_cuts_restructured(o, line.data(), cuts);
    }
#endif
    if (most > room && restructured_room<Utf8>(line.size(), table) > room)
        return nullptr;
    return restructured_at<Utf8>(o, line, readable, table);
}

// A room that the restructured record of any line fits in, UTF-8 or not: a
// value never takes more than its field's length, in bytes four times as
// many; SIZE_MAX when that does not fit in a number.
std::size_t most_restructured_room(const FieldTable& table, bool utf8) {
    std::size_t most = 2 + kSlack;
    for (const SpecField& f : table.fields) {
        std::size_t bytes = 0;
        std::size_t value = 0;
        if (__builtin_mul_overflow(f.length, utf8 ? 4 : 1, &bytes) ||
            __builtin_add_overflow(utf8 ? f.width : 0, bytes, &value) ||
            __builtin_add_overflow(most, utf8 ? value : std::max(f.width, f.length), &most))
            return SIZE_MAX;
    }
    return most;
}

// A field cut to its width: its first `width` characters.
template <bool Utf8>
inline Chars fitted(std::string_view value, std::size_t width) {
    if constexpr (Utf8) {
        return first_chars(value, width);
    } else {
        if (value.size() > width)
            value = value.substr(0, width);
        return {value, value.size()};
    }
}

// True when the bytes of `part` lie inside `whole`. The addresses are compared
// as numbers: a field from another buffer is a caller's mistake, not undefined
// behaviour of ours.
inline bool inside(std::string_view part, std::string_view whole) {
    const auto p = reinterpret_cast<std::uintptr_t>(part.data());
    const auto w = reinterpret_cast<std::uintptr_t>(whole.data());
    return part.empty() || (p >= w && p - w <= whole.size() && part.size() <= whole.size() - (p - w));
}

template <bool Utf8>
bool comma_as_fixed(const SplitRecord& record, const FieldTable& table, RecordWriter& out) {
    const std::vector<Field>& fields = record.fields;
    // Every position is checked first so that a refused record leaves no trace.
    if (fields.size() > table.fields.size())
        return false;
    std::size_t bound = 2 + kSlack;
    // Blocks may be read up to the record's end when every field lies in it.
    bool in_record = true;
    for (std::size_t p = 0; p < fields.size(); ++p) {
        if (!table.fields[p].defined)
            return false;
        bound += table.fields[p].width;
        // A field's bytes beyond its characters (padding never exceeds the width).
        if constexpr (Utf8)
            bound += fields[p].text.size();
        in_record = in_record && inside(fields[p].text, record.text);
    }
    if (bound > kDirectLimit) {
        for (std::size_t p = 0; p < fields.size(); ++p) {
            const SpecField& f = table.fields[p];
            const Chars value = fitted<Utf8>(fields[p].text, f.width);
            write_placed(out, value.bytes, f.width - value.count, f.fill);
        }
        out.end_record();
        return true;
    }
    char* const start = out.reserve(bound);
    char* o = start;
    for (std::size_t p = 0; p < fields.size(); ++p) {
        const SpecField& f = table.fields[p];
        const Chars value = fitted<Utf8>(fields[p].text, f.width);
        const char* end = in_record ? record.text.data() + record.text.size()
                                    : fields[p].text.data() + fields[p].text.size();
        o = place_in(o, value.bytes, value.count, end, f.width, f.fill);
    }
    o[0] = '\r';
    o[1] = '\n';
    out.commit(static_cast<std::size_t>(o + 2 - start));
    return true;
}

// Bytes a line's fixed-width record may take, kSlack and the record's end
// included.
template <bool Utf8>
std::size_t fixed_room(std::string_view line, const FieldTable& table) {
    std::size_t bound = 2 + kSlack;
    for (const SpecField& f : table.fields)
        bound += f.width;
    // The fields' bytes beyond their characters, together at most the line.
    if constexpr (Utf8)
        bound += line.size();
    return bound;
}

// The record of a line that holds it at o, which has fixed_room() bytes;
// returns its end, or nullptr when the splitter leaves the line or a field
// has no definition (what was stored is then no record). The source may be
// read up to `end`, past the line's end.
template <bool Utf8>
char* comma_line_as_fixed_at(char* o, std::string_view line, const char* end, const FieldTable& table) {
    // The table is walked by pointers held here: the stores into the record
    // could otherwise be taken to change the table's vector.
    const SpecField* next = table.fields.data();
    const SpecField* const last = next + table.fields.size();
    if (!FieldSplitter::for_each_field_of_line(line, end, [&](std::string_view text, std::size_t, bool) {
            // A field without a definition: the splitter decides what that means.
            if (next == last || !next->defined)
                return false;
            const SpecField& f = *next++;
            const Chars value = fitted<Utf8>(text, f.width);
            o = place_in(o, value.bytes, value.count, end, f.width, f.fill);
            return true;
        }))
        return nullptr;
    o[0] = '\r';
    o[1] = '\n';
    return o + 2;
}

template <bool Utf8>
bool comma_line_as_fixed(std::string_view line, const FieldTable& table, RecordWriter& out) {
    const std::size_t bound = fixed_room<Utf8>(line, table);
    if (bound > kDirectLimit)
        return false;
    char* const start = out.reserve(bound);
    char* const o = comma_line_as_fixed_at<Utf8>(start, line, line.data() + line.size(), table);
    if (o == nullptr)
        return false;
    out.commit(static_cast<std::size_t>(o - start));
    return true;
}

#if defined(__SSE2__)
// comma_line_as_fixed_at() for a line of bytes by the FixedPlaces, which has
// their room: a value and its padding of up to 32 bytes each, whose value's 32
// bytes are readable, go as two blocks each. Without Checked the caller has
// made sure of that for every field: each width is 32 or less and 32 bytes
// past the line are readable.
template <bool Checked>
char* comma_line_placed_at(char* o, std::string_view line, const char* readable, const FixedPlaces& table) {
    const FixedPlaces::Place* next = table.places.data();
    const FixedPlaces::Place* const last = next + table.places.size();
    auto place = [&](std::string_view text, std::size_t, bool) {
        if (next == last)
            return false;
        const FixedPlaces::Place& f = *next++;
        const std::size_t n = text.size() < f.width ? text.size() : f.width;
        const std::size_t d = f.width - n;
        if (!Checked || (n <= 32 && d <= 32 && readable - text.data() >= 32)) {
            if (f.fill == Fill::Left) {
                o = put_short(o, {text.data(), n});
                fill_32(o, ' ');
                o += d;
            } else {
                fill_32(o, f.fill == Fill::Zero ? '0' : ' ');
                o = put_short(o + d, {text.data(), n});
            }
        } else {
            o = place_in(o, text.substr(0, n), n, readable, f.width, f.fill);
        }
        return true;
    };
    if (!FieldSplitter::for_each_field_of_line(line, readable, place))
        return nullptr;
    o[0] = '\r';
    o[1] = '\n';
    return o + 2;
}
#endif

// The record of a line in a pass (convert_lines_in_passes): at o when the
// line holds it and its room fits before o_end, kSlack aside; otherwise
// nullptr, and the frame splits the record. Built inside the pass's loop,
// which spares a call per line.
template <bool Utf8>
[[gnu::always_inline]] inline char* comma_line_in_pass(std::string_view line, const char* readable,
                                                      const FieldTable& table,
                                                      [[maybe_unused]] const FixedPlaces& places, char* o,
                                                      char* o_end) {
    if constexpr (Utf8) {
        if (!has_high_bytes(line))
            return comma_line_in_pass<false>(line, readable, table, places, o, o_end);
    }
    const std::size_t room = static_cast<std::size_t>(o_end - o) + kSlack;
#if defined(__SSE2__)
    if constexpr (!Utf8) {
        if (places.usable) {
            if (places.room > room)
                return nullptr;
            if (places.narrow && readable - (line.data() + line.size()) >= 32)
                return comma_line_placed_at<false>(o, line, readable, places);
            return comma_line_placed_at<true>(o, line, readable, places);
        }
    }
#endif
    if (fixed_room<Utf8>(line, table) > room)
        return nullptr;
    return comma_line_as_fixed_at<Utf8>(o, line, readable, table);
}

} // namespace

void write_fixed_as_comma(std::string_view line, const FieldTable& table, RecordWriter& out) {
    fixed_as_comma<false>(line, table, out);
}

void write_restructured(std::string_view line, const FieldTable& table, RecordWriter& out) {
    restructured<false>(line, table, out);
}

bool write_comma_as_fixed(const SplitRecord& record, const FieldTable& table, RecordWriter& out) {
    return comma_as_fixed<false>(record, table, out);
}

bool write_comma_line_as_fixed(std::string_view line, const FieldTable& table,
                               RecordWriter& out) {
    return comma_line_as_fixed<false>(line, table, out);
}

// A UTF-8 line without a byte above 0x7F has as many characters as bytes.
void write_fixed_as_comma_utf8(std::string_view line, const FieldTable& table, RecordWriter& out) {
    if (has_high_bytes(line))
        fixed_as_comma<true>(line, table, out);
    else
        fixed_as_comma<false>(line, table, out);
}

void write_restructured_utf8(std::string_view line, const FieldTable& table, RecordWriter& out) {
    if (has_high_bytes(line))
        restructured<true>(line, table, out);
    else
        restructured<false>(line, table, out);
}

bool write_comma_as_fixed_utf8(const SplitRecord& record, const FieldTable& table, RecordWriter& out) {
    return comma_as_fixed<true>(record, table, out);
}

bool write_comma_line_as_fixed_utf8(std::string_view line, const FieldTable& table,
                                    RecordWriter& out) {
    if (has_high_bytes(line))
        return comma_line_as_fixed<true>(line, table, out);
    return comma_line_as_fixed<false>(line, table, out);
}

WholeCuts whole_cuts(const FieldTable& table) {
    WholeCuts w;
#if defined(__SSE2__)
    // Widths this large go by the general path, which never overflows a sum.
    constexpr std::size_t kLargest = std::size_t{1} << 20;
    // A value is stored as 32 bytes, whatever its size.
    w.comma_room = 2 + 32;
    w.restructured_room = 2 + 32;
    for (const SpecField& f : table.fields) {
        if (f.start < 1 || f.start > kLargest || f.length > 32 || f.width > kLargest)
            return WholeCuts{};
        const std::size_t at = f.start - 1;
        w.cuts.push_back({static_cast<std::uint32_t>(at),
                          static_cast<std::uint32_t>((std::uint64_t{1} << f.length) - 1),
                          static_cast<std::uint32_t>(f.width), f.fill,
                          static_cast<std::uint8_t>(f.numeric ? 0 : 1)});
        w.line_size = std::max(w.line_size, at + f.length);
        w.reach = std::max(w.reach, at + 64);
        w.comma_room += f.length + 3;
        w.restructured_room += std::max(f.width, f.length);
    }
    w.usable = true;
#endif
    return w;
}

FixedPlaces fixed_places(const FieldTable& table) {
    FixedPlaces p;
#if defined(__SSE2__)
    // A value or its padding may be stored as 32 bytes, whatever its size.
    p.room = 2 + 32;
    for (const SpecField& f : table.fields) {
        if (!f.defined)
            break;
        // Widths this large go by the general path, which checks each record's room.
        if (f.width > (std::size_t{1} << 20))
            return FixedPlaces{};
        p.places.push_back({static_cast<std::uint32_t>(f.width), f.fill});
        p.room += f.width;
        p.narrow = p.narrow && f.width <= 32;
    }
    p.usable = true;
#endif
    return p;
}

bool SpecJob::check(JobHost& host) {
    std::string message = read_spec(spec_path_, layout_, table_);
    if (message.empty()) {
        if (layout_ == SpecLayout::CommaToFixed)
            places_ = fixed_places(table_);
        else
            cuts_ = whole_cuts(table_);
        return true;
    }
    host.ask(notice(message));
    return false;
}

Step FixedToCommaJob::convert_line(std::string_view line, JobContext& ctx) {
    if (utf8_)
        write_fixed_as_comma_utf8(line, table_, ctx.destination);
    else
        write_fixed_as_comma(line, table_, ctx.destination);
    return Step::Counted;
}

Step RestructureJob::convert_line(std::string_view line, JobContext& ctx) {
    if (utf8_)
        write_restructured_utf8(line, table_, ctx.destination);
    else
        write_restructured(line, table_, ctx.destination);
    return Step::Counted;
}

Step CommaToFixedJob::convert_line(std::string_view line, JobContext& ctx) {
    if (utf8_ ? write_comma_line_as_fixed_utf8(line, table_, ctx.destination)
              : write_comma_line_as_fixed(line, table_, ctx.destination))
        return Step::Counted;
    if (ctx.splitter.split(line, ctx.source, ctx.fields) != SplitResult::Ok)
        return ctx.fail(std::string(text::kOpenQuotedField));
    const SplitRecord record{ctx.splitter.record(), ctx.fields};
    if (!(utf8_ ? write_comma_as_fixed_utf8(record, table_, ctx.destination)
                : write_comma_as_fixed(record, table_, ctx.destination)))
        return ctx.fail(std::string(text::kIncompatibleFieldCount));
    return Step::Counted;
}

namespace {

// The converters check no names as text; one file under two names is still
// refused, before any question, since appending a file to itself never ends.
JobPolicy converter_policy() {
    JobPolicy p;
    p.names = NameChecks::SameFileOnly;
    p.method_checks = MethodChecksAt::AfterDestinationPolicy;
    return p;
}

} // namespace

JobPolicy fixed_to_comma_policy() { return converter_policy(); }

JobPolicy restructure_policy() { return converter_policy(); }

JobPolicy comma_to_fixed_policy() {
    JobPolicy p = converter_policy();
    p.open = OpenOrder::DestinationFirst;
    p.destination_open_failed = notice(text::kInvalidDestinationBare);
    p.source_open_failed = notice(text::kInvalidSourceBare);
    p.busy = BusyAt::BeforeLoop;
    p.first_failure_ends = true;
    return p;
}

// A record takes about as many bytes as its line, quotes added and padding
// taken away: passes are sized for twice that.
RecordRun FixedToCommaJob::convert_run(JobContext& ctx, const RunStart& start) {
    return convert_lines_in_passes(
        ctx, start, 2, [this](std::string_view line, const char* readable, char* o, char* o_end) {
            return utf8_ ? comma_in_pass<true>(line, readable, table_, cuts_, o, o_end)
                         : comma_in_pass<false>(line, readable, table_, cuts_, o, o_end);
        });
}

// Fields are padded to their widths: passes are sized for records of twice
// their lines.
RecordRun CommaToFixedJob::convert_run(JobContext& ctx, const RunStart& start) {
    return convert_lines_in_passes(
        ctx, start, 2, [this](std::string_view line, const char* readable, char* o, char* o_end) {
            return utf8_ ? comma_line_in_pass<true>(line, readable, table_, places_, o, o_end)
                         : comma_line_in_pass<false>(line, readable, table_, places_, o, o_end);
        });
}

RecordRun RestructureJob::convert_run(JobContext& ctx, const RunStart& start) {
    const std::size_t most = most_restructured_room(table_, utf8_);
    return convert_lines_in_passes(
        ctx, start, 2, [this, most](std::string_view line, const char* readable, char* o, char* o_end) {
            return utf8_ ? restructured_in_pass<true>(line, readable, table_, cuts_, most, o, o_end)
                         : restructured_in_pass<false>(line, readable, table_, cuts_, most, o, o_end);
        });
}

} // namespace tabrino
