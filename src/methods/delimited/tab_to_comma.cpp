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

// The end of a line whose pieces are written up to `o`; p is at its line end
// byte, or at `stop` for a last line without one. Returns where the next line
// starts.
inline const char* finish_line(LineQuoting how, const char* start, const char* p, const char* stop,
                               char* line_out, char*& o) {
    std::size_t size = static_cast<std::size_t>(p - start);
    const bool ended = p != stop;
    // By LF line ends a CR before the LF belongs to the line end; it was
    // copied as a byte of the line.
    if (ended && how.lf_ends && size > 0 && p[-1] == '\r') {
        --size;
        --o;
    }
    if (size == 0 && how.empty_line_bare) {
        o = line_out;
    } else {
        if (how.drop_last_separator && size > 0 && start[size - 1] == how.separator)
            o -= 3;
        *o++ = '"';
    }
    o[0] = '\r';
    o[1] = '\n';
    o += 2;
    if (!ended)
        return p;
    ++p;
    // By the CR rule an LF right after the CR is part of the line end.
    if (!how.lf_ends && p != stop && *p == '\n')
        ++p;
    return p;
}

char* quote_lines_portable(const char* p, const char* stop, const LineQuoting& how, char* o,
                           std::uint64_t& lines) {
    const char line_end = how.lf_ends ? '\n' : '\r';
    while (p != stop) {
        const char* const start = p;
        char* const line_out = o;
        *o++ = '"';
        const void* at = std::memchr(p, line_end, static_cast<std::size_t>(stop - p));
        p = at != nullptr ? static_cast<const char*>(at) : stop;
        o = quote_words(start, p, how.separator, o);
        p = finish_line(how, start, p, stop, line_out, o);
        ++lines;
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

// Spreads sixteen bytes v (at p in the source) by their separator pattern m:
// each half of eight by one byte shuffle, whatever its separators, so that
// short fields cost no branch each. A half with more than four separators
// takes the portable copy.
__attribute__((target("ssse3"))) inline char* spread_block(__m128i v, unsigned m, const char* p, char separator,
                                                           char* o) {
    const unsigned lo = m & 0xFF;
    const unsigned hi = m >> 8;
    if ((kShuffle.length[lo] | kShuffle.length[hi]) & kTooMany)
        return quote_words(p, p + 16, separator, o);
    const __m128i qc = quote_comma();
    spread(_mm_unpacklo_epi64(v, qc), lo, o);
    o += kShuffle.length[lo];
    spread(_mm_unpackhi_epi64(v, qc), hi, o);
    return o + kShuffle.length[hi];
}

// The same for the first r bytes of v only (r below sixteen; m flags none
// past them).
__attribute__((target("ssse3"))) inline char* spread_first(__m128i v, unsigned m, unsigned r, const char* p,
                                                           char separator, char* o) {
    if (r == 0)
        return o;
    const unsigned lo = m & 0xFF;
    const unsigned hi = m >> 8;
    if ((kShuffle.length[lo] | kShuffle.length[hi]) & kTooMany)
        return quote_words(p, p + r, separator, o);
    const __m128i qc = quote_comma();
    // A half of fewer than eight bytes yields its own bytes plus two per separator.
    spread(_mm_unpacklo_epi64(v, qc), lo, o);
    if (r <= 8)
        return o + (kShuffle.length[lo] - 8 + r);
    o += kShuffle.length[lo];
    spread(_mm_unpackhi_epi64(v, qc), hi, o);
    return o + (kShuffle.length[hi] - 16 + r);
}

__attribute__((target("ssse3"))) inline unsigned byte_mask(__m128i v, __m128i c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)));
}

// Sixteen bytes at a time; the last bytes of a text of sixteen or more are
// taken from a block that ends with it. Needs SSSE3.
__attribute__((target("ssse3"))) char* quote_shuffled(const char* p, const char* end, char separator, char* o) {
    if (end - p < 16)
        return quote_words(p, end, separator, o);
    const __m128i sep = _mm_set1_epi8(separator);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        o = spread_block(v, byte_mask(v, sep), p, separator, o);
        p += 16;
    }
    const auto r = static_cast<unsigned>(end - p);
    const __m128i v =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), row(kShuffle.last, r));
    // The zeros after the r bytes are no separators, even when the separator is a zero.
    return spread_first(v, byte_mask(v, sep) & ((1u << r) - 1), r, p, separator, o);
}

// Line after line in one pass: the same blocks find the separators and the
// line end, so a line costs no search of its own. Needs SSSE3.
__attribute__((target("ssse3"))) char* quote_lines_shuffled(const char* p, const char* stop,
                                                            const LineQuoting& how, char* o,
                                                            std::uint64_t& lines) {
    // A copy: the stores through char pointers would make every block read
    // the rule again.
    const LineQuoting rule = how;
    const char separator = rule.separator;
    const char line_end = rule.lf_ends ? '\n' : '\r';
    const __m128i sep = _mm_set1_epi8(separator);
    const __m128i eol = _mm_set1_epi8(line_end);
    while (p != stop) {
        const char* const start = p;
        char* const line_out = o;
        *o++ = '"';
        for (;;) {
            if (stop - p < 16) {
                // The last bytes of the text: a line of their own, or its end.
                const void* at = std::memchr(p, line_end, static_cast<std::size_t>(stop - p));
                const char* const e = at != nullptr ? static_cast<const char*>(at) : stop;
                o = quote_words(p, e, separator, o);
                p = e;
                break;
            }
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned ends = byte_mask(v, eol);
            const unsigned m = byte_mask(v, sep);
            if (ends == 0) {
                o = spread_block(v, m, p, separator, o);
                p += 16;
                continue;
            }
            const auto r = static_cast<unsigned>(std::countr_zero(ends));
            o = spread_first(v, m & ((1u << r) - 1), r, p, separator, o);
            p += r;
            break;
        }
        p = finish_line(rule, start, p, stop, line_out, o);
        ++lines;
    }
    return o;
}
#endif

using QuoteKernel = char* (*)(const char*, const char*, char, char*);
using LinesKernel = char* (*)(const char*, const char*, const LineQuoting&, char*, std::uint64_t&);

// Chosen once: every x86-64 CPU of the last fifteen years has SSSE3, the
// word copy serves the rest.
#ifdef TABRINO_SHUFFLE_QUOTING
bool has_ssse3() {
    // May run before the runtime's own start-up code has read the CPU.
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}
const bool kShuffled = has_ssse3();
const QuoteKernel kKernel = kShuffled ? quote_shuffled : quote_words;
const LinesKernel kLinesKernel = kShuffled ? quote_lines_shuffled : quote_lines_portable;
#else
const QuoteKernel kKernel = quote_words;
const LinesKernel kLinesKernel = quote_lines_portable;
#endif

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

std::uint64_t write_quoted_lines(std::string_view text, const LineQuoting& how, RecordWriter& out, bool portable) {
    // A byte gives at most three; a line's quotes and CR LF at most four more,
    // which its own line end pays one of (a last line without one: four).
    char* const start = out.reserve(4 * text.size() + 4 + RecordWriter::kStoreSlack);
    std::uint64_t lines = 0;
    const LinesKernel kernel = portable ? quote_lines_portable : kLinesKernel;
    char* const o = kernel(text.data(), text.data() + text.size(), how, start, lines);
    out.commit(static_cast<std::size_t>(o - start));
    return lines;
}

namespace {

// How much of `lines` the next pass takes: whole lines, up to `most` bytes;
// 0 when the first line alone is longer.
std::size_t pass_length(std::string_view lines, std::size_t most, bool lf_ends) {
    if (lines.size() <= most)
        return lines.size();
    const char line_end = lf_ends ? '\n' : '\r';
    // Short of `most` by one: an LF after the last CR joins the pass.
    const void* last = ::memrchr(lines.data(), line_end, most - 1);
    if (last == nullptr)
        return 0;
    std::size_t n = static_cast<std::size_t>(static_cast<const char*>(last) - lines.data()) + 1;
    if (!lf_ends && n < lines.size() && lines[n] == '\n')
        ++n;
    return n;
}

} // namespace

RecordRun convert_quoted_run(JobContext& ctx, const RunStart& start, const LineQuoting& how) {
    // As write_quoted_lines() reserves.
    return convert_in_passes(ctx, start, 4, 4, [&](std::string_view lines, std::size_t limit, char* o) {
        const std::size_t n = pass_length(lines, limit, how.lf_ends);
        Pass pass;
        if (n == 0)
            return pass;
        pass.end = kLinesKernel(lines.data(), lines.data() + n, how, o, pass.lines);
        pass.bytes = n;
        pass.records = pass.lines;
        return pass;
    });
}

Step TabToCommaJob::convert_line(std::string_view line, JobContext& ctx) {
    write_tab_as_comma(line, ctx.destination);
    return Step::Counted;
}

RecordRun TabToCommaJob::convert_run(JobContext& ctx, const RunStart& start) {
    const LineQuoting how{.separator = '\t',
                          .lf_ends = ctx.source.format().line_ends == LineEnds::LF,
                          .drop_last_separator = true,
                          .empty_line_bare = true};
    return convert_quoted_run(ctx, start, how);
}

} // namespace tabrino
