#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabrino {

#if defined(__SSE2__)
// A bit for each of the sixteen bytes at p that equals the byte spread over c.
inline unsigned equal_bytes(const char* p, __m128i c) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)));
}
// A bit for each of the sixteen bytes at p that is a digit from 0 to 9.
inline unsigned digit_bytes(const char* p) {
    const __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(9)), v)));
}
#endif

// The end of a comma-delimited field, looked for from where the field starts,
// sixteen bytes at a time (SSE2 is part of every x86-64 CPU): most fields end
// within their first block, so a line that holds its record is split without
// a map of the whole line or a library call per field.
class LineBlocks {
public:
    LineBlocks(const char* d, std::size_t n) : d_(d), n_(n) {}

    // The next comma at or after `from`, or the line's end.
    std::size_t comma(std::size_t from) const {
        std::size_t i = from;
#if defined(__SSE2__)
        const __m128i c = _mm_set1_epi8(',');
        for (; i + 16 <= n_; i += 16)
            if (const unsigned m = equal_bytes(d_ + i, c); m != 0)
                return i + static_cast<std::size_t>(std::countr_zero(m));
        if (i >= n_)
            return n_;
        if (n_ >= 16) {
            // The rest from the sixteen bytes that end the line.
            const std::size_t base = n_ - 16;
            const unsigned m = equal_bytes(d_ + base, c) >> (i - base);
            return m != 0 ? i + static_cast<std::size_t>(std::countr_zero(m)) : n_;
        }
#endif
        for (; i < n_; ++i)
            if (d_[i] == ',')
                return i;
        return n_;
    }

    // The next quote directly followed by a comma, at or after `from`.
    std::size_t pair(std::size_t from) const {
        std::size_t i = from;
#if defined(__SSE2__)
        const __m128i q = _mm_set1_epi8('"');
        const __m128i c = _mm_set1_epi8(',');
        for (; i + 17 <= n_; i += 16)
            if (const unsigned m = equal_bytes(d_ + i, q) & equal_bytes(d_ + i + 1, c); m != 0)
                return i + static_cast<std::size_t>(std::countr_zero(m));
        if (i + 1 >= n_)
            return std::string_view::npos;
        if (n_ >= 17) {
            // Quotes at the sixteen places before the last byte.
            const std::size_t base = n_ - 17;
            const unsigned m = (equal_bytes(d_ + base, q) & equal_bytes(d_ + base + 1, c)) >> (i - base);
            return m != 0 ? i + static_cast<std::size_t>(std::countr_zero(m)) : std::string_view::npos;
        }
#endif
        for (; i + 1 < n_; ++i)
            if (d_[i] == '"' && d_[i + 1] == ',')
                return i;
        return std::string_view::npos;
    }

    // Bytes that must be readable past the line's end for the searches below.
    static constexpr std::size_t kReadPast = 17;

    // comma() and pair() for a line followed by at least kReadPast readable
    // bytes: blocks are loaded past its end, and what is found there counts as
    // nothing. This spares the bounds of a search that ends in its first block,
    // which is where almost every field ends. (Blocks of 32 bytes, fewer
    // searches that go on to a second block, cost more than they saved.)
    std::size_t comma_read_past(std::size_t from) const {
#if defined(__SSE2__)
        const __m128i c = _mm_set1_epi8(',');
        for (std::size_t i = from;; i += 16) {
            if (const unsigned m = equal_bytes(d_ + i, c); m != 0)
                return std::min(n_, i + static_cast<std::size_t>(std::countr_zero(m)));
            if (i + 16 >= n_)
                return n_;
        }
#else
        return comma(from);
#endif
    }
    std::size_t pair_read_past(std::size_t from) const {
#if defined(__SSE2__)
        // Quote by quote: a quoted field's text seldom holds one, so its
        // closing quote, the first found, is the pair's.
        const __m128i q = _mm_set1_epi8('"');
        for (std::size_t i = from;;) {
            std::size_t at = i;
            for (;; at += 16) {
                if (const unsigned m = equal_bytes(d_ + at, q); m != 0) {
                    at += static_cast<std::size_t>(std::countr_zero(m));
                    break;
                }
                if (at + 16 >= n_)
                    return std::string_view::npos;
            }
            // A pair's comma lies in the line.
            if (at + 1 >= n_)
                return std::string_view::npos;
            if (d_[at + 1] == ',')
                return at;
            i = at + 1;
        }
#else
        return pair(from);
#endif
    }

private:
    const char* d_;
    std::size_t n_;
};

// Copies the bytes from p up to the first `line_end` before `stop` to o, and
// returns where that line end is (stop when there is none); o moves past the
// copy. Up to sixteen bytes past it may be written.
inline const char* copy_to_line_end(const char* p, const char* stop, char line_end, char*& o) {
#if defined(__SSE2__)
    // The search and the copy in one: sixteen bytes are stored whether or not
    // the line ends among them.
    const __m128i end_byte = _mm_set1_epi8(line_end);
    while (stop - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, end_byte)));
        if (ends != 0) {
            const auto r = static_cast<unsigned>(std::countr_zero(ends));
            o += r;
            return p + r;
        }
        p += 16;
        o += 16;
    }
#endif
    const void* at = std::memchr(p, line_end, static_cast<std::size_t>(stop - p));
    const char* const e = at != nullptr ? static_cast<const char*>(at) : stop;
    if (e != p)
        std::memcpy(o, p, static_cast<std::size_t>(e - p));
    o += e - p;
    return e;
}

// Where the text of a line of a pass over whole lines (convert_in_passes())
// ends, its line end found at e; `next` is set past the line end. By LF line
// ends a CR before the LF belongs to the line end; by the CR rule an LF right
// after the CR does, up to `stop`, the end of the pass's lines.
inline const char* pass_line_text_end(const char* line, const char* e, const char* stop, bool lf,
                                      const char*& next) {
    next = e + 1;
    if (lf && e != line && e[-1] == '\r')
        return e - 1;
    if (!lf && next != stop && *next == '\n')
        ++next;
    return e;
}

// The next line of a pass at p, copied to o as copy_to_line_end() copies it,
// without its line end: returns where its text ends, p moved past its line
// end, or nullptr when its line end does not come before `budget`.
inline const char* copy_pass_line(const char*& p, const char* budget, const char* stop, bool lf, char*& o) {
    const char* const line = p;
    const char* const e = copy_to_line_end(p, budget, lf ? '\n' : '\r', o);
    if (e == budget)
        return nullptr;
    const char* const text_end = pass_line_text_end(line, e, stop, lf, p);
    o -= e - text_end; // a CR taken into the line end is taken back
    return text_end;
}

} // namespace tabrino
