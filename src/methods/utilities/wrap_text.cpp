#include "methods/utilities/wrap_text.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/line_blocks.h"
#include "core/numbers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabrino {

std::optional<std::size_t> line_width(std::string_view text) {
    double w = leading_number(text);
    if (w == 0 || std::isnan(w))
        return std::nullopt;
    if (w < 1)
        return 0;
    if (w >= 9.0e18)
        return SIZE_MAX;
    return static_cast<std::size_t>(std::floor(w));
}

namespace {

// The last blank among the n bytes at p, or nullptr; the bytes from `floor` to
// p may be read as well. Inline, sixteen bytes at a time from the end: a cut
// looks back over at most a line's width, too little to pay for a call.
inline const char* last_blank(const char* floor, const char* p, std::size_t n) {
    const char* e = p + n;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    auto blanks = [&](const char* at) { return equal_bytes(at, blank); };
    while (e - p >= 16) {
        e -= 16;
        if (const unsigned m = blanks(e); m != 0)
            return e + (31 - std::countl_zero(m));
    }
    if (e == p)
        return nullptr;
    if (e - floor >= 16) {
        // The rest from the sixteen bytes that end it.
        const unsigned m = blanks(e - 16) & (0xFFFFu << (16 - (e - p)));
        return m != 0 ? e - 16 + (31 - std::countl_zero(m)) : nullptr;
    }
#endif
    while (e != p)
        if (*--e == ' ')
            return e;
    return nullptr;
}

// The greedy cuts of one line: `put(data, size)` gets each output line
// without its line end. Written once for the writer and for a pass's own
// stores.
template <class Put>
inline void wrap_pieces(std::string_view line, std::size_t width, Put&& put) {
    const char* data = line.data();
    std::size_t start = 0;
    while (line.size() - start > width) {
        // The pending line ends after the last blank that still fits; the next
        // word, which runs past the width, starts the following line.
        std::size_t cut = 0;
        const char* const blank = last_blank(data, data + start, width);
        if (blank != nullptr) {
            cut = static_cast<std::size_t>(blank - data) + 1;
        } else {
            // The first word alone is wider than the line: it stands alone.
            const void* end = std::memchr(data + start + width, ' ', line.size() - start - width);
            if (end == nullptr)
                break;
            cut = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
            if (cut == line.size())
                break; // that word ends the line: it is the last output line
        }
        put(data + start, cut - start);
        start = cut;
    }
    put(data + start, line.size() - start);
}

// As wrap_pieces, with the width taken in characters. A blank is one byte that
// no sequence holds, so the byte searches for it stay.
template <class Put>
void wrap_utf8_pieces(std::string_view line, std::size_t width, Put&& put) {
    if (!has_high_bytes(line)) {
        wrap_pieces(line, width, put); // every byte a character
        return;
    }
    const char* data = line.data();
    std::size_t start = 0;
    for (;;) {
        const std::string_view rest = line.substr(start);
        const std::size_t fit = utf8_prefix(rest, width); // bytes of the first `width` characters
        if (fit == rest.size())
            break;
        std::size_t cut = 0;
        const char* const blank = last_blank(data, data + start, fit);
        if (blank != nullptr) {
            cut = static_cast<std::size_t>(blank - data) + 1;
        } else {
            const void* end = std::memchr(data + start + fit, ' ', rest.size() - fit);
            if (end == nullptr)
                break;
            cut = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
            if (cut == line.size())
                break;
        }
        put(data + start, cut - start);
        start = cut;
    }
    put(data + start, line.size() - start);
}

// Writes each output line with its line end in one go.
struct PutRecord {
    RecordWriter& out;
    void operator()(const char* data, std::size_t size) const {
        char* o = out.reserve(size + 2);
        std::memcpy(o, data, size);
        o[size] = '\r';
        o[size + 1] = '\n';
        out.commit(size + 2);
    }
};

// Stores each output line at o, which has room for it and kStoreSlack more
// bytes; the source may be read up to `end`. A line of up to 32 bytes takes
// one or two block moves (the second ending with the line).
struct PutAt {
    char*& o;
    const char* end;
    void operator()(const char* data, std::size_t size) const {
        if (size <= 16 && end - data >= 16) {
            std::memcpy(o, data, 16);
        } else if (size > 16 && size <= 32) {
            std::memcpy(o, data, 16);
            std::memcpy(o + size - 16, data + size - 16, 16);
        } else {
            std::memcpy(o, data, size);
        }
        o[size] = '\r';
        o[size + 1] = '\n';
        o += size + 2;
    }
};

} // namespace

void wrap_line(std::string_view line, std::size_t width, RecordWriter& out) {
    wrap_pieces(line, width, PutRecord{out});
}

void wrap_utf8_line(std::string_view line, std::size_t width, RecordWriter& out) {
    wrap_utf8_pieces(line, width, PutRecord{out});
}

bool WrapTextJob::check(JobHost& host) {
    if (beyond_any_count(text_)) {
        host.ask(notice(too_large_number("The number of characters per line")));
        host.focus(Box::Third);
        return false;
    }
    auto w = line_width(text_);
    if (!w) {
        host.ask(notice(text::kSpecifyLineWidth));
        host.focus(Box::Third);
        return false;
    }
    width_ = *w;
    return true;
}

Step WrapTextJob::convert_line(std::string_view line, JobContext& ctx) {
    if (chars_)
        wrap_utf8_line(line, width_, ctx.destination);
    else
        wrap_line(line, width_, ctx.destination);
    return Step::Counted;
}

RecordRun WrapTextJob::convert_run(JobContext& ctx, const RunStart& start) {
    const bool lf = ctx.source.format().line_ends == LineEnds::LF;
    // Every output line but the last of its source line ends in a blank of
    // its own, so a line of n bytes gives at most n output lines, each with
    // two bytes of line end: with the source's line end of at least one byte,
    // at most three bytes out for each in.
    return convert_in_passes(ctx, start, 3, 0, [&](std::string_view lines, std::size_t limit, char* o) {
        const char* p = lines.data();
        const char* const stop = p + lines.size();
        const char* const budget = p + limit;
        Pass pass;
        while (p < budget) {
            // Most lines fit as they are: copied while their end is looked for.
            const char* const line = p;
            char* const at = o;
            const char* const e = copy_pass_line(p, budget, stop, lf, o);
            if (e == nullptr)
                break;
            const auto size = static_cast<std::size_t>(e - line);
            if (size <= width_) {
                o[0] = '\r';
                o[1] = '\n';
                o += 2;
            } else {
                o = at;
                if (chars_)
                    wrap_utf8_pieces(std::string_view(line, size), width_, PutAt{o, stop});
                else
                    wrap_pieces(std::string_view(line, size), width_, PutAt{o, stop});
            }
            ++pass.records;
            pass.bytes = static_cast<std::size_t>(p - lines.data());
            pass.end = o;
        }
        pass.lines = pass.records;
        return pass;
    });
}

} // namespace tabrino
