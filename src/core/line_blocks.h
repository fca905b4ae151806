#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabrino {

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
            if (const unsigned m = mask(d_ + i, c); m != 0)
                return i + static_cast<std::size_t>(std::countr_zero(m));
        if (i >= n_)
            return n_;
        if (n_ >= 16) {
            // The rest from the sixteen bytes that end the line.
            const std::size_t base = n_ - 16;
            const unsigned m = mask(d_ + base, c) >> (i - base);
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
            if (const unsigned m = mask(d_ + i, q) & mask(d_ + i + 1, c); m != 0)
                return i + static_cast<std::size_t>(std::countr_zero(m));
        if (i + 1 >= n_)
            return std::string_view::npos;
        if (n_ >= 17) {
            // Quotes at the sixteen places before the last byte.
            const std::size_t base = n_ - 17;
            const unsigned m = (mask(d_ + base, q) & mask(d_ + base + 1, c)) >> (i - base);
            return m != 0 ? i + static_cast<std::size_t>(std::countr_zero(m)) : std::string_view::npos;
        }
#endif
        for (; i + 1 < n_; ++i)
            if (d_[i] == '"' && d_[i + 1] == ',')
                return i;
        return std::string_view::npos;
    }

private:
#if defined(__SSE2__)
    static unsigned mask(const char* p, __m128i c) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)));
    }
#endif
    const char* d_;
    std::size_t n_;
};

} // namespace tabrino
