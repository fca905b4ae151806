#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/default_init_allocator.h"
#include "core/line_blocks.h"
#include "core/line_reader.h"

namespace tabrino {

struct Field {
    std::string_view text;
    bool quoted = false;
};

// The fields of one record in four bytes each, for a caller that keeps records of
// millions of short fields: a view and a flag per field would cost several times
// the record. Each entry is where the field's raw text ends in the record (at the
// comma after it, or at the record's end) and whether it was quoted; the next
// field's raw text begins one byte later, and a quoted field's text lies inside
// its two quotes.
class FieldIndex {
public:
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view record() const { return record_; }

    std::string_view text(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : (ends_[i - 1] >> 1) + 1;
        const std::size_t end = ends_[i] >> 1;
        // Entries lie within the record by construction (a quoted one holds
        // both its quotes): no bounds check.
        assert(end <= record_.size() && ((ends_[i] & 1) == 0 || end - begin >= 2));
        const char* const d = record_.data();
        return (ends_[i] & 1) != 0 ? std::string_view(d + begin + 1, end - begin - 2)
                                   : std::string_view(d + begin, end - begin);
    }
    bool quoted(std::size_t i) const { return (ends_[i] & 1) != 0; }
    // Calls f(text, quoted) for each field in order.
    template <typename F>
    void for_each(F&& f) const {
        const char* const d = record_.data();
        std::size_t begin = 0;
        for (const std::uint32_t e : ends_) {
            const std::size_t end = e >> 1;
            if ((e & 1) != 0)
                f(std::string_view(d + begin + 1, end - begin - 2), true);
            else
                f(std::string_view(d + begin, end - begin), false);
            begin = end + 1;
        }
    }

    void reserve(std::size_t n) { ends_.reserve(n); }
    // Starts a record; its fields are added in order.
    void clear() { ends_.clear(); }
    void set_record(std::string_view record) { record_ = record; }
    // A field whose raw text ends at `end` (a quoted one's raw text includes its quotes).
    void add(std::size_t end, bool quoted) {
        ends_.push_back(entry(end, quoted));
    }
    // Room for up to n entries written in place (not cleared first); keep()
    // then ends the index where the writing stopped.
    std::uint32_t* room(std::size_t n) {
        ends_.resize(n);
        return ends_.data();
    }
    void keep(const std::uint32_t* end) { ends_.resize(static_cast<std::size_t>(end - ends_.data())); }
    static std::uint32_t entry(std::size_t end, bool quoted) {
        return static_cast<std::uint32_t>(end << 1 | (quoted ? 1U : 0U));
    }

    // Records are at most max_line_bytes() long, so an end fits in 31 bits.
    static constexpr std::size_t kLongestRecord = std::size_t{1} << 31;

private:
    std::string_view record_;
    std::vector<std::uint32_t, DefaultInitAllocator<std::uint32_t>> ends_;
};

// Hooks for a caller that polls and yields while a record is split (one pass of
// the splitting loop is one field or one joined continuation line).
class SplitPassHook {
public:
    // Before each pass (asked only when SplitOptions::hook_polls is set); false
    // abandons the record.
    virtual bool before_pass() { return true; }
    virtual void after_pass() = 0;

protected:
    ~SplitPassHook() = default;
};

struct SplitOptions {
    // A rest made only of blanks ends the record without a further field.
    bool blank_rest_ends = false;
    SplitPassHook* hook = nullptr;
    // False when the hook only yields after each pass and never abandons a
    // record, which spares a call per field.
    bool hook_polls = true;
    // False when after_pass() would do nothing (a host that takes no yields).
    bool hook_yields = true;

    // No hook call would do anything: the splitter may take its tight loops.
    bool plain() const { return hook == nullptr || (!hook_polls && !hook_yields); }
};

enum class SplitResult {
    Ok,
    // The source ended inside a quoted field: no record.
    OpenQuotedField,
    // The hook abandoned the record.
    Abandoned,
};

// Splits comma-delimited records into fields with their quoted flags. A field
// that starts with a double quote runs to the next quote directly followed by a
// comma, or to a quote at the end of the text; otherwise it continues on the next
// line of the source, joined by CR LF. Doubled quotes are kept as they are, nothing
// is trimmed, and a trailing comma gives no empty last field.
//
// The fields are views into the line or into the splitter's own buffer and stay
// valid until the next split or the next read from the source.
class FieldSplitter {
public:
    SplitResult split(std::string_view line, LineReader& source, std::vector<Field>& fields,
                      const SplitOptions& options = {});
    // The same fields as an index into record(); valid as long as record() is.
    SplitResult split(std::string_view line, LineReader& source, FieldIndex& fields,
                      const SplitOptions& options = {});

    // The fields of a line that holds its whole record, by the same rule, in
    // one pass that looks for each field's end from its start (LineBlocks, by
    // for_each_field_of_line below).
    // False for a line of more than kShortLine bytes (the index makes room for
    // a field per byte) and for one whose quoted field goes on to the next line
    // (the index is then undefined): split() takes those. record() is not changed.
    bool split_line(std::string_view line, FieldIndex& fields);
    static constexpr std::size_t kShortLine = 2048;

    // The same rule as a walk for a method that writes each field as it is
    // found: f(text, raw_end, quoted) for each field of the line in order, the
    // text lying in the line and raw_end where the field's raw text ends (as in
    // FieldIndex). False, after calls for the fields before it, when a quoted
    // field goes on to the next line (the record is then split()) or when f,
    // if it returns a bool, returns false.
    template <typename F>
    static bool for_each_field_of_line(std::string_view line, F&& f) {
        return walk_line<false>(line, f);
    }
    // The same for a line whose source is readable up to `readable`, past its
    // end: when enough of it is, a short line is walked from its bit maps
    // (walk_mapped_line), and a longer one by searches that read past its end.
    // Built into its caller, which is a pass's loop over lines.
    template <typename F>
    [[gnu::always_inline]] static bool for_each_field_of_line(std::string_view line, const char* readable,
                                                              F&& f) {
        if (line.size() <= kMappedLine && readable - line.data() >= static_cast<std::ptrdiff_t>(kMappedLine))
            return walk_mapped_line(line, f);
        const char* const end = line.data() + line.size();
        if (readable - end >= static_cast<std::ptrdiff_t>(LineBlocks::kReadPast))
            return walk_line<true>(line, f);
        return walk_line<false>(line, f);
    }

    // for_each_field_of_line(), for a caller that knows whether
    // LineBlocks::kReadPast bytes past the line's end are readable.
    template <bool ReadPast, typename F>
    static bool walk_line(std::string_view line, F& f) {
        const char* const d = line.data();
        const std::size_t n = line.size();
        const LineBlocks blocks(d, n);
        auto take = [&f](std::string_view text, std::size_t raw_end, bool quoted) {
            return take_field(f, text, raw_end, quoted);
        };
        std::size_t pos = 0;
        while (pos < n) {
            if (d[pos] == '"') {
                const std::size_t pair = ReadPast ? blocks.pair_read_past(pos + 1) : blocks.pair(pos + 1);
                if (pair != std::string_view::npos) {
                    if (!take(std::string_view(d + pos + 1, pair - pos - 1), pair + 1, true))
                        return false;
                    pos = pair + 2;
                } else if (n > pos + 1 && d[n - 1] == '"') {
                    if (!take(std::string_view(d + pos + 1, n - pos - 2), n, true))
                        return false;
                    pos = n;
                } else {
                    return false;
                }
            } else {
                const std::size_t comma = ReadPast ? blocks.comma_read_past(pos) : blocks.comma(pos);
                if (!take(std::string_view(d + pos, comma - pos), comma, false))
                    return false;
                pos = comma + 1;
            }
        }
        return true;
    }

    // walk_line() for a line of at most 128 bytes whose first 128 bytes are
    // readable. Each field's search for its end waits for the field before
    // it, so a search of a block per field makes the line a chain of loads
    // and compares. Here the commas, the quotes and the quotes directly
    // followed by a comma are found once for the whole line, as two 64-bit
    // maps each, and a field's kind and end are bits of those maps. The
    // fields and the answer are walk_line()'s.
    static constexpr std::size_t kMappedLine = 128;
    template <typename F>
    static bool walk_mapped_line(std::string_view line, F& f) {
        const char* const d = line.data();
        const std::size_t n = line.size();
        std::uint64_t c0 = 0, c1 = 0, q0 = 0, q1 = 0;
#if defined(__SSE2__)
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i quote = _mm_set1_epi8('"');
        auto map = [&](const char* from, std::uint64_t& c, std::uint64_t& q) {
            for (int k = 0; k < 4; ++k) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
                c |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, comma)))} << (16 * k);
                q |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, quote)))} << (16 * k);
            }
        };
        map(d, c0, q0);
        if (n > 64)
            map(d + 64, c1, q1);
#else
        for (std::size_t i = 0; i < n; ++i) {
            (i < 64 ? c0 : c1) |= std::uint64_t{d[i] == ','} << (i % 64);
            (i < 64 ? q0 : q1) |= std::uint64_t{d[i] == '"'} << (i % 64);
        }
#endif
        // What lies past the line's end counts as nothing.
        constexpr std::uint64_t kAll = ~std::uint64_t{0};
        const std::uint64_t keep0 = n >= 64 ? kAll : (std::uint64_t{1} << n) - 1;
        const std::uint64_t keep1 = n >= 128 ? kAll : n <= 64 ? 0 : (std::uint64_t{1} << (n - 64)) - 1;
        c0 &= keep0;
        c1 &= keep1;
        q0 &= keep0;
        q1 &= keep1;
        // A pair: a quote with a comma right after it.
        const std::uint64_t p0 = q0 & (c0 >> 1 | c1 << 63);
        const std::uint64_t p1 = q1 & c1 >> 1;
        // The first bit of (m0, m1) at or after `from` (at most 128), or 128.
        auto next = [](std::uint64_t m0, std::uint64_t m1, std::size_t from) {
            const std::uint64_t from_bit = kAll << (from % 64);
            const std::uint64_t lo = from < 64 ? m0 & from_bit : 0;
            const std::uint64_t hi = from < 64 ? m1 : from < 128 ? m1 & from_bit : 0;
            return lo != 0 ? static_cast<std::size_t>(std::countr_zero(lo))
                           : 64 + static_cast<std::size_t>(std::countr_zero(hi));
        };
        auto take = [&f](std::string_view text, std::size_t raw_end, bool quoted) {
            return take_field(f, text, raw_end, quoted);
        };
        std::size_t pos = 0;
        while (pos < n) {
            const bool quoted = ((pos < 64 ? q0 >> pos : q1 >> (pos % 64)) & 1) != 0;
            const std::size_t e = next(quoted ? p0 : c0, quoted ? p1 : c1, pos + quoted);
            if (quoted && e >= n) {
                // No pair: a quote at the end of the text ends the field.
                return n > pos + 1 && d[n - 1] == '"' && take(std::string_view(d + pos + 1, n - pos - 2), n, true);
            }
            const std::size_t end = std::min(e, n);
            if (!take(std::string_view(d + pos + quoted, end - pos - quoted), end + quoted, quoted))
                return false;
            pos = end + 1 + quoted;
        }
        return true;
    }

    // The whole text of the last record, continued lines joined by CR LF.
    std::string_view record() const { return record_; }

private:
    // f for a field of a walk: what it returns, or true when it returns nothing.
    template <typename F>
    static bool take_field(F& f, std::string_view text, std::size_t raw_end, bool quoted) {
        if constexpr (std::is_same_v<decltype(f(text, raw_end, quoted)), bool>) {
            return f(text, raw_end, quoted);
        } else {
            f(text, raw_end, quoted);
            return true;
        }
    }

    template <typename Sink>
    SplitResult split_into(std::string_view line, LineReader& source, Sink& sink,
                           const SplitOptions& options);

    // Fields are kept as offsets while the record may still move into joined_.
    struct Span {
        std::size_t begin;
        std::size_t size;
        bool quoted;
    };
    std::vector<Span> spans_;
    friend struct FieldViews;
    std::string joined_;
    std::string_view record_;
};

} // namespace tabrino
