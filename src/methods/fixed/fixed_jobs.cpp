#include "methods/fixed/fixed_jobs.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/case_table.h"

namespace tabrino {

namespace {

// The characters of the line from 1-based `start`, at most `length` of them;
// nothing when the line ends before start.
std::string_view cut(std::string_view line, std::size_t start, std::size_t length) {
    if (start > line.size())
        return {};
    return line.substr(start - 1, length);
}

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
constexpr std::size_t kSlack = 16;

// The trimmed characters of the line from 1-based `start`, at most `length`.
// Padding runs are skipped eight bytes at a time.
inline std::string_view cut_trimmed(std::string_view line, std::size_t start, std::size_t length) {
    if (start > line.size())
        return {};
    const char* b = line.data() + (start - 1);
    const std::size_t room = line.size() - (start - 1);
    const char* e = b + (length < room ? length : room);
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

// Copies n bytes from p, which lies inside [.., end), to o. Whole sixteen-byte
// blocks are moved while the source has them; o needs kSlack bytes of room past n.
inline char* copy_in(char* o, const char* p, std::size_t n, const char* end) {
    if (n == 0)
        return o;
    while (end - p >= 16) {
        std::memcpy(o, p, 16);
        if (n <= 16)
            return o + n;
        o += 16;
        p += 16;
        n -= 16;
    }
    std::memcpy(o, p, n);
    return o + n;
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

// The value placed in its width by the flag (padded by width - size, or not at all).
inline char* place_in(char* o, std::string_view value, const char* end, std::size_t width,
                      Fill fill) {
    const std::size_t d = width > value.size() ? width - value.size() : 0;
    if (fill == Fill::Left) {
        o = copy_in(o, value.data(), value.size(), end);
        return fill_in(o, ' ', d);
    }
    o = fill_in(o, fill == Fill::Zero ? '0' : ' ', d);
    return copy_in(o, value.data(), value.size(), end);
}

} // namespace

void write_fixed_as_comma(std::string_view line, const FieldTable& table, RecordWriter& out) {
    const std::size_t n = line.size();
    std::size_t bound = 2 + kSlack;
    for (const SpecField& f : table.fields)
        bound += (f.length < n ? f.length : n) + 3;
    if (bound > kDirectLimit) {
        bool first = true;
        for (const SpecField& f : table.fields) {
            if (!first)
                out.put(',');
            first = false;
            std::string_view value = trim_spaces(cut(line, f.start, f.length));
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
    const char* const end = line.data() + n;
    char* const start = out.reserve(bound);
    char* o = start;
    for (const SpecField& f : table.fields) {
        std::string_view value = cut_trimmed(line, f.start, f.length);
        if (f.numeric) {
            o = copy_in(o, value.data(), value.size(), end);
        } else {
            *o++ = '"';
            o = copy_in(o, value.data(), value.size(), end);
            *o++ = '"';
        }
        *o++ = ',';
    }
    // The comma after the last value becomes the record's end.
    if (o != start)
        --o;
    o[0] = '\r';
    o[1] = '\n';
    out.commit(static_cast<std::size_t>(o + 2 - start));
}

void write_restructured(std::string_view line, const FieldTable& table, RecordWriter& out) {
    const std::size_t n = line.size();
    std::size_t bound = 2 + kSlack;
    for (const SpecField& f : table.fields) {
        const std::size_t taken = f.length < n ? f.length : n;
        bound += f.width > taken ? f.width : taken;
    }
    if (bound > kDirectLimit) {
        for (const SpecField& f : table.fields) {
            std::string_view value = trim_spaces(cut(line, f.start, f.length));
            std::size_t d = f.width > value.size() ? f.width - value.size() : 0;
            write_placed(out, value, d, f.fill);
        }
        out.end_record();
        return;
    }
    const char* const end = line.data() + n;
    char* const start = out.reserve(bound);
    char* o = start;
    for (const SpecField& f : table.fields)
        o = place_in(o, cut_trimmed(line, f.start, f.length), end, f.width, f.fill);
    o[0] = '\r';
    o[1] = '\n';
    out.commit(static_cast<std::size_t>(o + 2 - start));
}

bool write_comma_as_fixed(const std::vector<Field>& fields, const FieldTable& table,
                          RecordWriter& out) {
    // Every position is checked first so that a refused record leaves no trace.
    if (fields.size() > table.fields.size())
        return false;
    std::size_t bound = 2 + kSlack;
    // The furthest byte of any field, so that whole blocks may be read up to it.
    const char* end = nullptr;
    for (std::size_t p = 0; p < fields.size(); ++p) {
        if (!table.fields[p].defined)
            return false;
        bound += table.fields[p].width;
        const char* e = fields[p].text.data() + fields[p].text.size();
        if (e > end)
            end = e;
    }
    if (bound > kDirectLimit) {
        for (std::size_t p = 0; p < fields.size(); ++p) {
            const SpecField& f = table.fields[p];
            std::string_view value = fields[p].text;
            if (value.size() > f.width)
                value = value.substr(0, f.width);
            write_placed(out, value, f.width - value.size(), f.fill);
        }
        out.end_record();
        return true;
    }
    char* const start = out.reserve(bound);
    char* o = start;
    for (std::size_t p = 0; p < fields.size(); ++p) {
        const SpecField& f = table.fields[p];
        std::string_view value = fields[p].text;
        if (value.size() > f.width)
            value = value.substr(0, f.width);
        o = place_in(o, value, end, f.width, f.fill);
    }
    o[0] = '\r';
    o[1] = '\n';
    out.commit(static_cast<std::size_t>(o + 2 - start));
    return true;
}

bool write_comma_line_as_fixed(std::string_view line, const FieldTable& table,
                               RecordWriter& out) {
    std::size_t bound = 2 + kSlack;
    for (const SpecField& f : table.fields)
        bound += f.width;
    if (bound > kDirectLimit)
        return false;
    const char* const text = line.data();
    const std::size_t size = line.size();
    const char* const end = text + size;
    char* const start = out.reserve(bound);
    char* o = start;
    std::size_t pos = 0;
    std::size_t p = 0;
    // The splitting rule of FieldSplitter, for a record that ends on its line.
    while (pos < size) {
        std::size_t begin = pos;
        std::size_t stop;
        if (text[pos] == '"') {
            begin = pos + 1;
            std::size_t pair = line.find("\",", begin);
            if (pair != std::string_view::npos) {
                stop = pair;
                pos = pair + 2;
            } else if (size > begin && line.back() == '"') {
                stop = size - 1;
                pos = size;
            } else {
                return false; // continues on the next line
            }
        } else {
            const void* comma = std::memchr(text + pos, ',', size - pos);
            stop = comma != nullptr ? static_cast<std::size_t>(static_cast<const char*>(comma) - text)
                                    : size;
            pos = stop + 1;
        }
        // A field without a definition: the splitter decides what that means.
        if (p >= table.fields.size() || !table.fields[p].defined)
            return false;
        const SpecField& f = table.fields[p++];
        std::size_t n = stop - begin;
        if (n > f.width)
            n = f.width;
        o = place_in(o, std::string_view(text + begin, n), end, f.width, f.fill);
    }
    o[0] = '\r';
    o[1] = '\n';
    out.commit(static_cast<std::size_t>(o + 2 - start));
    return true;
}

bool SpecJob::check(JobHost& host) {
    std::string message = read_spec(spec_path_, layout_, table_);
    if (message.empty())
        return true;
    host.ask(notice(message));
    return false;
}

Step FixedToCommaJob::convert_line(std::string_view line, JobContext& ctx) {
    write_fixed_as_comma(line, table_, ctx.destination);
    return Step::Counted;
}

Step RestructureJob::convert_line(std::string_view line, JobContext& ctx) {
    write_restructured(line, table_, ctx.destination);
    return Step::Counted;
}

Step CommaToFixedJob::convert_line(std::string_view line, JobContext& ctx) {
    if (write_comma_line_as_fixed(line, table_, ctx.destination))
        return Step::Counted;
    if (ctx.splitter.split(line, ctx.source, ctx.fields) != SplitResult::Ok)
        return ctx.fail(std::string(text::kOpenQuotedField));
    if (!write_comma_as_fixed(ctx.fields, table_, ctx.destination))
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

} // namespace tabrino
