#include "methods/utilities/wrap_text.h"

#include <cmath>
#include <cstring>

#include "core/numbers.h"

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

// One output line with its line end, written in one go.
inline void put_record(const char* data, std::size_t size, RecordWriter& out) {
    char* o = out.reserve(size + 2);
    std::memcpy(o, data, size);
    o[size] = '\r';
    o[size + 1] = '\n';
    out.commit(size + 2);
}

} // namespace

void wrap_line(std::string_view line, std::size_t width, RecordWriter& out) {
    const char* data = line.data();
    std::size_t start = 0;
    while (line.size() - start > width) {
        // The pending line ends after the last blank that still fits; the next
        // word, which runs past the width, starts the following line.
        std::size_t cut = 0;
        const void* blank = width > 0 ? ::memrchr(data + start, ' ', width) : nullptr;
        if (blank != nullptr) {
            cut = static_cast<std::size_t>(static_cast<const char*>(blank) - data) + 1;
        } else {
            // The first word alone is wider than the line: it stands alone.
            const void* end = std::memchr(data + start + width, ' ', line.size() - start - width);
            if (end == nullptr)
                break;
            cut = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
            if (cut == line.size())
                break; // that word ends the line: it is the last output line
        }
        put_record(data + start, cut - start, out);
        start = cut;
    }
    put_record(data + start, line.size() - start, out);
}

void wrap_utf8_line(std::string_view line, std::size_t width, RecordWriter& out) {
    if (!has_high_bytes(line)) {
        wrap_line(line, width, out); // every byte a character
        return;
    }
    // As wrap_line, with the width taken in characters. A blank is one byte that
    // no sequence holds, so the byte searches for it stay.
    const char* data = line.data();
    std::size_t start = 0;
    for (;;) {
        const std::string_view rest = line.substr(start);
        const std::size_t fit = utf8_prefix(rest, width); // bytes of the first `width` characters
        if (fit == rest.size())
            break;
        std::size_t cut = 0;
        const void* blank = fit > 0 ? ::memrchr(data + start, ' ', fit) : nullptr;
        if (blank != nullptr) {
            cut = static_cast<std::size_t>(static_cast<const char*>(blank) - data) + 1;
        } else {
            const void* end = std::memchr(data + start + fit, ' ', rest.size() - fit);
            if (end == nullptr)
                break;
            cut = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
            if (cut == line.size())
                break;
        }
        put_record(data + start, cut - start, out);
        start = cut;
    }
    put_record(data + start, line.size() - start, out);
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
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
