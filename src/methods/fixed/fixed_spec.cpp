#include "methods/fixed/fixed_spec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/case_table.h"
#include "core/files.h"
#include "core/line_reader.h"
#include "core/numbers.h"

namespace tabrino {

namespace {

// A start, length or width: the whole part of the leading number; 0 when that
// is not at least 1, so that negatives and fractions below 1 meet the zero check.
// A number past any count is SIZE_MAX, which the record limit refuses.
std::size_t spec_number(std::string_view s) {
    double v = std::trunc(leading_number(s));
    if (!(v >= 1.0))
        return 0;
    if (beyond_any_count(s))
        return SIZE_MAX;
    return static_cast<std::size_t>(v);
}

// Sums that stop at SIZE_MAX instead of wrapping.
std::size_t add(std::size_t a, std::size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

// What the definitions read so far make of one record: how far into a source
// line they reach, and how long a destination record they write at least (a
// fixed-to-comma value is at most its length; a restructured one at least its
// width and at most its length). Past max_line_bytes() no record could be held.
struct RecordExtent {
    std::size_t reach = 0;
    std::size_t written = 0;

    void add_field(const SpecField& f, SpecLayout layout) {
        if (layout != SpecLayout::CommaToFixed)
            reach = std::max(reach, add(f.start, f.length - 1));
        switch (layout) {
        case SpecLayout::FixedToComma: written = add(written, f.length); break;
        case SpecLayout::CommaToFixed: written = add(written, f.width); break;
        case SpecLayout::Restructuring: written = add(written, std::max(f.width, f.length)); break;
        }
    }
    bool fits() const { return reach <= max_line_bytes() && written <= max_line_bytes(); }
};

std::string numbered(std::string_view message, std::size_t line_number) {
    std::string m(message);
    m += std::to_string(line_number);
    return m;
}

bool read_flag(std::string_view s, Fill& fill) {
    std::string flag = to_upper(trim_spaces(s));
    if (flag == "L")
        fill = Fill::Left;
    else if (flag == "R")
        fill = Fill::Right;
    else if (flag == "Z")
        fill = Fill::Zero;
    else
        return false;
    return true;
}

} // namespace

std::string parse_spec_line(std::string_view line, std::size_t n, SpecLayout layout,
                            FieldTable& table) {
    SpecField f;
    switch (layout) {
    case SpecLayout::FixedToComma: {
        if (table.fields.size() >= kMaxSpecFields)
            return numbered(text::kTooManyFields, n);
        auto comma = line.find(',');
        if (comma == std::string_view::npos)
            return numbered(text::kIncorrectLine, n);
        f.start = spec_number(line.substr(0, comma));
        f.length = spec_number(line.substr(comma + 1));
        // The kind letter is the very last character; the line is not trimmed.
        f.numeric = !line.empty() && upper_char(line.back()) == 'N';
        if (f.start == 0 || f.length == 0)
            return numbered(text::kIncorrectLine, n);
        f.defined = true;
        table.fields.push_back(f);
        return {};
    }
    case SpecLayout::CommaToFixed: {
        if (n > kMaxSpecFields)
            return numbered(text::kTooManyFields, n);
        auto comma = line.find(',');
        if (comma == std::string_view::npos)
            return numbered(text::kIncorrectLine, n);
        f.width = spec_number(line.substr(0, comma));
        if (!read_flag(line.substr(comma + 1), f.fill))
            return std::string(text::kNoFlag);
        if (f.width == 0)
            return std::string(text::kBlankValue);
        f.defined = true;
        // Positions follow line numbers: blank lines before this one stay undefined.
        if (table.fields.size() < n)
            table.fields.resize(n);
        table.fields[n - 1] = f;
        return {};
    }
    case SpecLayout::Restructuring: {
        if (table.fields.size() >= kMaxSpecFields)
            return numbered(text::kTooManyFields, n);
        auto bar = line.find('|');
        if (bar == std::string_view::npos)
            return numbered(text::kIncorrectLineNoBar, n);
        std::string_view left = trim_spaces(line.substr(0, bar));
        std::string_view right = trim_spaces(line.substr(bar + 1));
        auto comma = left.find(',');
        if (comma == std::string_view::npos)
            return numbered(text::kIncorrectLine, n);
        f.width = spec_number(left.substr(0, comma));
        if (!read_flag(left.substr(comma + 1), f.fill))
            return std::string(text::kNoFlag);
        if (f.width == 0)
            return std::string(text::kBlankValue);
        comma = right.find(',');
        if (comma == std::string_view::npos)
            return numbered(text::kIncorrectSourcePart, n);
        f.start = spec_number(right.substr(0, comma));
        f.length = spec_number(right.substr(comma + 1));
        if (f.start == 0 || f.length == 0)
            return numbered(text::kIncorrectSourceValues, n);
        f.defined = true;
        table.fields.push_back(f);
        return {};
    }
    }
    return std::string(text::kSpecNotValid);
}

std::string read_spec(const std::string& path, SpecLayout layout, FieldTable& table) {
    table.fields.clear();
    std::string error;
    auto file = open_for_reading(path, error);
    if (!file)
        return std::string(text::kSpecNotValid);
    // The reader owns the file and closes it when it goes out of scope.
    LineReader reader(std::move(*file), LineReader::kSmallFileBuffer);
    // Spec files written with LF line ends, or with a byte-order mark, read as such.
    reader.detect();
    std::string_view line;
    std::size_t n = 0;
    RecordExtent extent;
    while (reader.next_line(line)) {
        ++n;
        if (is_blank(line))
            continue;
        std::string message = parse_spec_line(line, n, layout, table);
        if (message.empty()) {
            // A width of 10^15 would write one record for ever: refused at once.
            extent.add_field(layout == SpecLayout::CommaToFixed ? table.fields[n - 1] : table.fields.back(),
                             layout);
            if (!extent.fits())
                message = beyond_record_limit(numbered(text::kRecordOfLine, n) + " of the spec file");
        }
        if (!message.empty()) {
            table.fields.clear();
            return message;
        }
    }
    if (!reader.error().empty()) {
        table.fields.clear();
        return std::string(text::kSpecNotValid);
    }
    return {};
}

} // namespace tabrino
