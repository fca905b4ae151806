#include "methods/delimited/tab_to_comma.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TABRINO_SHUFFLE_QUOTING 1
#endif

#include "core/word_scan.h"

namespace tabrino {

void write_tab_as_comma(std::string_view line, RecordWriter& out) {
    if (line.empty()) {
        out.end_record();
        return;
    }
    if (line.back() == '\t')
        line.remove_suffix(1);
    write_quoted_pieces(line, '\t', out);
}

namespace {

// The portable copy: eight bytes at a time, most words hold no separator and
// are copied whole. Returns where the output ends.
char* quote_words(const char* p, const char* end, char separator, char* o) {
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t tabs = first_byte_flags(word, separator);
            std::memcpy(o, p, 8);
            if (tabs == 0) {
                o += 8;
                p += 8;
                continue;
            }
            const std::size_t k = first_flagged_byte(tabs);
            o += k;
            p += k + 1;
            o[0] = '"';
            o[1] = ',';
            o[2] = '"';
            o += 3;
        }
    }
    for (; p < end; ++p) {
        if (*p == separator) {
            o[0] = '"';
            o[1] = ',';
            o[2] = '"';
            o += 3;
        } else {
            *o++ = *p;
        }
    }
    return o;
}

#ifdef TABRINO_SHUFFLE_QUOTING
// For each pattern of separators among eight bytes: where each output byte
// comes from, and the output length. The eight bytes are shuffled from the low
// half of a register whose high half holds a quote (byte 8) and a comma (byte
// 9), so that one shuffle makes the whole output. Patterns of more than four
// separators would not fit sixteen bytes; their length is kTooMany, and they
// take the portable copy.
constexpr std::uint8_t kTooMany = 0x80;
constexpr std::uint8_t kQuoteAt = 8;
constexpr std::uint8_t kCommaAt = 9;

struct ShuffleTables {
    alignas(16) std::array<std::array<std::uint8_t, 16>, 256> from{};
    std::array<std::uint8_t, 256> length{};
    // Moves the last r bytes of a sixteen-byte block to its front, zeros after.
    alignas(16) std::array<std::array<std::uint8_t, 16>, 16> last{};
};

constexpr ShuffleTables make_shuffle_tables() {
    ShuffleTables t;
    for (unsigned m = 0; m < 256; ++m) {
        if (std::popcount(m) > 4) {
            t.length[m] = kTooMany;
            continue;
        }
        t.length[m] = static_cast<std::uint8_t>(8 + 2 * std::popcount(m));
        unsigned j = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if (m & (1u << i)) {
                for (std::uint8_t at : {kQuoteAt, kCommaAt, kQuoteAt})
                    t.from[m][j++] = at;
            } else {
                t.from[m][j++] = static_cast<std::uint8_t>(i);
            }
        }
        for (; j < 16; ++j)
            t.from[m][j] = 0x80;
    }
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned j = 0; j < 16; ++j)
            t.last[r][j] = static_cast<std::uint8_t>(j < r ? 16 - r + j : 0x80);
    return t;
}

constexpr ShuffleTables kShuffle = make_shuffle_tables();

template <std::size_t N>
__attribute__((target("ssse3"))) inline __m128i row(const std::array<std::array<std::uint8_t, 16>, N>& table,
                                                     unsigned i) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(table[i].data()));
}

// Spreads the low eight bytes of v (its high half the quote and comma) by the
// separator pattern m and stores them (sixteen bytes, some beyond the output:
// the caller's slack covers them).
__attribute__((target("ssse3"))) inline void spread(__m128i v, unsigned m, char* o) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(v, row(kShuffle.from, m)));
}

// A quote and a comma at bytes 8 and 9 of each half, to be paired with either
// half of the input.
__attribute__((target("ssse3"))) inline __m128i quote_comma() {
    return _mm_set_epi8(0, 0, 0, 0, 0, 0, ',', '"', 0, 0, 0, 0, 0, 0, ',', '"');
}

// Sixteen bytes are compared at once and each half of eight is spread into its
// output by one byte shuffle, whatever its separators: no branch per field,
// which is what the word copy pays on short fields. The last bytes of a line
// of sixteen or more are taken from a block that ends with it. Needs SSSE3.
__attribute__((target("ssse3"))) char* quote_shuffled(const char* p, const char* end, char separator, char* o) {
    if (end - p < 16)
        return quote_words(p, end, separator, o);
    const __m128i sep = _mm_set1_epi8(separator);
    const __m128i qc = quote_comma();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, sep)));
        const unsigned lo = m & 0xFF;
        const unsigned hi = m >> 8;
        if ((kShuffle.length[lo] | kShuffle.length[hi]) & kTooMany) {
            o = quote_words(p, p + 16, separator, o);
            p += 16;
            continue;
        }
        spread(_mm_unpacklo_epi64(v, qc), lo, o);
        o += kShuffle.length[lo];
        spread(_mm_unpackhi_epi64(v, qc), hi, o);
        o += kShuffle.length[hi];
        p += 16;
    }
    const auto r = static_cast<unsigned>(end - p);
    if (r == 0)
        return o;
    const __m128i v =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), row(kShuffle.last, r));
    // The zeros after the r bytes are no separators, even when the separator is a zero.
    const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, sep))) & ((1u << r) - 1);
    const unsigned lo = m & 0xFF;
    const unsigned hi = m >> 8;
    if ((kShuffle.length[lo] | kShuffle.length[hi]) & kTooMany)
        return quote_words(p, end, separator, o);
    // A half of fewer than eight bytes yields its own bytes plus two per separator.
    spread(_mm_unpacklo_epi64(v, qc), lo, o);
    if (r <= 8)
        return o + (kShuffle.length[lo] - 8 + r);
    o += kShuffle.length[lo];
    spread(_mm_unpackhi_epi64(v, qc), hi, o);
    return o + (kShuffle.length[hi] - 16 + r);
}
#endif

using QuoteKernel = char* (*)(const char*, const char*, char, char*);

QuoteKernel chosen_kernel() {
#ifdef TABRINO_SHUFFLE_QUOTING
    // May run before the runtime's own start-up code has read the CPU.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        return quote_shuffled;
#endif
    return quote_words;
}

// Chosen once: every x86-64 CPU of the last fifteen years has SSSE3, the
// word copy serves the rest.
const QuoteKernel kKernel = chosen_kernel();

void write_with(QuoteKernel kernel, std::string_view line, char separator, RecordWriter& out) {
    // Worst case every byte is a separator: three bytes each, plus the two outer
    // quotes, CR LF and the slack of the sixteen-byte stores.
    char* const start = out.reserve(line.size() * 3 + 4 + RecordWriter::kStoreSlack);
    char* o = start;
    *o++ = '"';
    o = kernel(line.data(), line.data() + line.size(), separator, o);
    o[0] = '"';
    o[1] = '\r';
    o[2] = '\n';
    out.commit(static_cast<std::size_t>(o + 3 - start));
}

} // namespace

void write_quoted_pieces(std::string_view line, char separator, RecordWriter& out) {
    write_with(kKernel, line, separator, out);
}

void write_quoted_pieces_portable(std::string_view line, char separator, RecordWriter& out) {
    write_with(quote_words, line, separator, out);
}

Step TabToCommaJob::convert_line(std::string_view line, JobContext& ctx) {
    write_tab_as_comma(line, ctx.destination);
    return Step::Counted;
}

RecordRun TabToCommaJob::convert_run(JobContext& ctx, const RunStart& start) {
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
