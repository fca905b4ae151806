#include "core/split_fields.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/word_scan.h"

namespace tabrino {

namespace {

bool only_blanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Most fields are short: eight bytes at a time through a word find their end
// sooner than a library call would start; a long field goes on with memchr.
std::size_t find_byte(const char* d, std::size_t from, std::size_t n, char c) {
    std::size_t i = from;
    const std::size_t near_end = n - from > 64 ? from + 64 : n;
    if constexpr (std::endian::native == std::endian::little) {
        while (near_end - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, d + i, 8);
            if (const std::uint64_t hit = first_byte_flags(w, c); hit != 0)
                return i + first_flagged_byte(hit);
            i += 8;
        }
    }
    if (near_end == n) {
        for (; i < n; ++i)
            if (d[i] == c)
                return i;
        return std::string_view::npos;
    }
    const void* found = std::memchr(d + i, c, n - i);
    return found == nullptr ? std::string_view::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - d);
}

// The next quote directly followed by a comma.
std::size_t find_quote_comma(const char* d, std::size_t from, std::size_t n) {
    while (true) {
        std::size_t q = find_byte(d, from, n, '"');
        if (q == std::string_view::npos || q + 1 >= n)
            return std::string_view::npos;
        if (d[q + 1] == ',')
            return q;
        from = q + 1;
    }
}

#if defined(__SSE2__)
// Where a line's commas and its quote-comma pairs are, one bit per byte, made
// with sixteen-byte compares (SSE2 is part of every x86-64 CPU): a field's end
// is then a bit search, not a scan per field. Lines longer than a few kilobytes,
// rare and long enough to amortise a scan, go by find_byte.
class LineBits {
public:
    static constexpr std::size_t kLongest = 2048;

    // False when the line is too long for the bit maps.
    bool build(const char* d, std::size_t n) {
        if (n > kLongest)
            return false;
        n_ = n;
        const std::size_t words = (n + 63) / 64;
        std::uint64_t quotes[kLongest / 64];
        std::size_t w = 0;
        for (; (w + 1) * 64 <= n; ++w)
            scan64(d + w * 64, commas_[w], quotes[w]);
        if (const std::size_t r = n - w * 64; r > 0) {
            if (n >= 64) {
                // The last bytes from the sixty-four that end the line.
                std::uint64_t c = 0;
                std::uint64_t q = 0;
                scan64(d + n - 64, c, q);
                commas_[w] = c >> (64 - r);
                quotes[w] = q >> (64 - r);
            } else {
                scan_short(d, n, commas_[0], quotes[0]);
            }
        }
        // A quote is a pair's when a comma follows it, in its word or the next.
        for (std::size_t k = 0; k < words; ++k) {
            const std::uint64_t next = k + 1 < words ? commas_[k + 1] << 63 : 0;
            pairs_[k] = quotes[k] & ((commas_[k] >> 1) | next);
        }
        // A mark at the line's end in both maps: every search stops there at the latest.
        if (n % 64 == 0)
            commas_[words] = pairs_[words] = 0;
        commas_[n / 64] |= std::uint64_t{1} << (n % 64);
        pairs_[n / 64] |= std::uint64_t{1} << (n % 64);
        return true;
    }
    // The next comma at or after `from` (at most the line's length).
    std::size_t next_comma(std::size_t from) const { return next(commas_, from); }
    // The next quote directly followed by a comma.
    std::size_t next_pair(std::size_t from) const { return next(pairs_, from); }

private:
    static std::uint64_t mask16(const char* p, __m128i c) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)));
    }
    static std::uint64_t mask64(const char* p, __m128i c) {
        return mask16(p, c) | mask16(p + 16, c) << 16 | mask16(p + 32, c) << 32 | mask16(p + 48, c) << 48;
    }
    static void scan64(const char* p, std::uint64_t& commas, std::uint64_t& quotes) {
        commas = mask64(p, _mm_set1_epi8(','));
        quotes = mask64(p, _mm_set1_epi8('"'));
    }
    // A line shorter than sixty-four bytes: sixteen at a time, the rest from
    // the sixteen that end it, or byte by byte when it is shorter still.
    static void scan_short(const char* d, std::size_t n, std::uint64_t& commas, std::uint64_t& quotes) {
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i quote = _mm_set1_epi8('"');
        std::uint64_t c = 0;
        std::uint64_t q = 0;
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            c |= mask16(d + i, comma) << i;
            q |= mask16(d + i, quote) << i;
        }
        if (const auto r = static_cast<unsigned>(n - i); r > 0) {
            if (n >= 16) {
                c |= mask16(d + n - 16, comma) >> (16 - r) << i;
                q |= mask16(d + n - 16, quote) >> (16 - r) << i;
            } else {
                for (unsigned k = 0; k < r; ++k) {
                    c |= std::uint64_t{d[k] == ','} << k;
                    q |= std::uint64_t{d[k] == '"'} << k;
                }
            }
        }
        commas = c;
        quotes = q;
    }
    std::size_t next(const std::uint64_t* bits, std::size_t from) const {
        assert(from <= n_);
        std::size_t w = from / 64;
        std::uint64_t word = bits[w] >> (from % 64);
        std::size_t at = from;
        if (word == 0) {
            do
                word = bits[++w];
            while (word == 0);
            at = w * 64;
        }
        at += static_cast<std::size_t>(std::countr_zero(word));
        return at < n_ ? at : std::string_view::npos;
    }

    std::size_t n_ = 0;
    // One word more for the end mark of a line of a multiple of sixty-four bytes.
    std::uint64_t commas_[kLongest / 64 + 1];
    std::uint64_t pairs_[kLongest / 64 + 1];
};
#else
// Without SSE2 every field end is found by find_byte.
class LineBits {
public:
    bool build(const char*, std::size_t) { return false; }
    std::size_t next_comma(std::size_t) const { return std::string_view::npos; }
    std::size_t next_pair(std::size_t) const { return std::string_view::npos; }
};
#endif

} // namespace

// Fields as views: into the line until a quoted field continues over lines; from
// then on as offsets, as the record moves into the splitter's joined_.
struct FieldViews {
    std::vector<Field>& fields;
    std::vector<FieldSplitter::Span>& spans;
    bool owned = false;

    void begin() { fields.clear(); }
    void found(std::string_view text, std::size_t begin, std::size_t size, bool quoted, std::size_t) {
        if (owned)
            spans.push_back({begin, size, quoted});
        else
            fields.push_back({std::string_view(text.data() + begin, size), quoted});
    }
    void moving(std::string_view text) {
        spans.clear();
        for (const Field& f : fields)
            spans.push_back({static_cast<std::size_t>(f.text.data() - text.data()), f.text.size(), f.quoted});
        fields.clear();
        owned = true;
    }
    void done(std::string_view text) {
        if (!owned)
            return;
        fields.reserve(spans.size());
        for (const FieldSplitter::Span& s : spans)
            fields.push_back({text.substr(s.begin, s.size), s.quoted});
    }
};

namespace {
// Offsets survive the move into joined_, so the index needs nothing more.
struct IndexSink {
    FieldIndex& index;

    void begin() { index.clear(); }
    void found(std::string_view, std::size_t, std::size_t, bool quoted, std::size_t raw_end) {
        index.add(raw_end, quoted);
    }
    void moving(std::string_view) {}
    void done(std::string_view text) { index.set_record(text); }
};
} // namespace

static_assert(kMaxLineBytes < FieldIndex::kLongestRecord);

SplitResult FieldSplitter::split(std::string_view line, LineReader& source, std::vector<Field>& fields,
                                 const SplitOptions& options) {
    FieldViews sink{fields, spans_};
    return split_into(line, source, sink, options);
}

bool FieldSplitter::split_line(std::string_view line, FieldIndex& fields) {
    if (line.size() > kShortLine)
        return false;
    fields.set_record(line);
    // Every field but the last ends at a comma.
    std::uint32_t* e = fields.room(line.size() + 1);
    if (!for_each_field_of_line(line, [&e](std::string_view, std::size_t raw_end, bool quoted) {
            *e++ = FieldIndex::entry(raw_end, quoted);
        }))
        return false;
    fields.keep(e);
    return true;
}

SplitResult FieldSplitter::split(std::string_view line, LineReader& source, FieldIndex& fields,
                                 const SplitOptions& options) {
    if (options.plain() && !options.blank_rest_ends && split_line(line, fields)) {
        record_ = line;
        return SplitResult::Ok;
    }
    IndexSink sink{fields};
    return split_into(line, source, sink, options);
}

template <typename Sink>
SplitResult FieldSplitter::split_into(std::string_view line, LineReader& source, Sink& sink,
                                      const SplitOptions& options) {
    sink.begin();
    std::string_view text = line;
    LineBits bits;
    // The bit maps describe the line; a record joined over lines is searched.
    bool mapped = bits.build(line.data(), line.size());
    bool owned = false;
    std::size_t pos = 0;          // start of the rest
    std::size_t search_from = 0;  // where the quote-comma search may resume

    // The common case in a tight loop: a mapped line, no hook to call, no blank
    // rest to look for. It stops at a quoted field without a quote-comma pair
    // (closed at the line's end, or continued on the next line), which the
    // loop below takes on from there.
    if (mapped && options.plain() && !options.blank_rest_ends) {
        const char* const d = line.data();
        const std::size_t n = line.size();
        while (pos < n) {
            if (d[pos] == '"') {
                const std::size_t pair = bits.next_pair(pos + 1);
                if (pair == std::string_view::npos)
                    break;
                sink.found(text, pos + 1, pair - pos - 1, true, pair + 1);
                pos = pair + 2;
            } else {
                const std::size_t comma = std::min(bits.next_comma(pos), n);
                sink.found(text, pos, comma - pos, false, comma);
                pos = comma + 1;
            }
        }
    }

    while (pos < text.size()) {
        if (options.blank_rest_ends && text[pos] == ' ' && only_blanks(text.substr(pos)))
            break;
        if (options.hook != nullptr && options.hook_polls && !options.hook->before_pass())
            return SplitResult::Abandoned;
        const char* d = text.data();
        const std::size_t n = text.size();
        if (d[pos] == '"') {
            std::size_t body = pos + 1;
            std::size_t from = search_from > body ? search_from : body;
            std::size_t pair = mapped ? bits.next_pair(from) : find_quote_comma(d, from, n);
            if (pair != std::string_view::npos) {
                sink.found(text, body, pair - body, true, pair + 1);
                pos = pair + 2;
                search_from = 0;
            } else if (n > body && d[n - 1] == '"') {
                sink.found(text, body, n - 1 - body, true, n);
                pos = n;
                search_from = 0;
            } else {
                // Field continuation: join the next line and search again.
                if (!owned) {
                    sink.moving(text);
                    joined_.assign(text);
                    owned = true;
                    mapped = false;
                }
                // The line end that stood there joins the lines: CR LF by the CR
                // rule, the LF or CR LF read by LF line ends.
                const std::string_view line_end = source.line_end();
                std::string_view next;
                if (!source.next_line(next)) {
                    record_ = joined_;
                    return SplitResult::OpenQuotedField;
                }
                // A quote that is never closed would join the rest of the source;
                // the record is measured before it grows past the limit.
                if (joined_.size() + line_end.size() + next.size() > max_line_bytes()) {
                    source.end_record_too_long();
                    record_ = joined_;
                    return SplitResult::OpenQuotedField;
                }
                // The joined line end cannot form a quote-comma pair with what precedes
                // it, so the search resumes at the old end (keeps long fields linear).
                search_from = joined_.size() > 0 ? joined_.size() - 1 : 0;
                joined_.append(line_end);
                joined_.append(next);
                text = joined_;
            }
        } else {
            std::size_t comma = mapped ? bits.next_comma(pos) : find_byte(d, pos, n, ',');
            if (comma != std::string_view::npos) {
                sink.found(text, pos, comma - pos, false, comma);
                pos = comma + 1;
            } else {
                sink.found(text, pos, n - pos, false, n);
                pos = n;
            }
        }
        if (options.hook != nullptr && options.hook_yields)
            options.hook->after_pass();
    }

    record_ = text;
    sink.done(record_);
    return SplitResult::Ok;
}

} // namespace tabrino
