#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/split_fields.h"

namespace tabrino {

// One destination field of a reformat spec, as the grid's Destination
// Lineup, Text and Format cells hold it.
struct SpecRow {
    std::string lineup;
    std::string text;
    std::string format;

    bool empty() const { return lineup.empty() && text.empty() && format.empty(); }
    bool operator==(const SpecRow&) const = default;
};

// The grid's data rows (row 1 is index 0). Sampling n source fields gives n rows
// plus this many empty ones, and the engine reads n back from the row count.
inline constexpr std::size_t kEmptyRowsAfterSample = 19;

// n, the number of sampled source fields, from the number of data rows.
std::size_t sampled_field_count(std::size_t data_rows);

// A grid may be kept short: `rows` holds its first rows, and the rows that
// sampling a first record of `sampled` fields filled past them are left out, so
// that a caller that never shows them (the command line) keeps no row per field
// of a huge record. Row i past `rows` takes field i + 1 as it is while i <
// `sampled`; the grid's other rows are empty. 0: `rows` is the whole grid.

// L: the last row whose lineup or text is filled, never below n; when no row is
// filled, the previous run's L (0 before the first run) stands in.
std::size_t last_spec_row(const std::vector<SpecRow>& rows, std::size_t previous,
                          std::size_t sampled = 0);

// The grid as sampling the first record of a source leaves it: one row per field
// whose lineup is the field number, two spaces and the field's text, then the
// empty rows.
std::vector<SpecRow> sampled_rows(const std::vector<Field>& first_record);
std::vector<SpecRow> sampled_rows(const std::vector<std::string>& first_record);

// The lineup the sampling writes for field k (1-based): k, two spaces, the name.
std::string sampled_lineup(std::size_t k, std::string_view name);
// The lineup list's entry for field k: k, two spaces, the name's first 12
// characters (of UTF-8 text when `utf8`, never cutting a sequence).
std::string lineup_list_entry(std::size_t k, std::string_view name, bool utf8 = false);

// Makes room in `fields` for every field of a long line before it is split, so
// that the list is not doubled (and copied) as it grows: a record of millions of
// short fields would otherwise hold two lists at once. Short lines are left alone.
template <typename Fields>
void reserve_fields(std::string_view line, Fields& fields) {
    constexpr std::size_t kLongLine = 64 * 1024;
    // Every field but the last ends at a comma: a bound, as commas in quoted
    // fields count too.
    if (line.size() >= kLongLine)
        fields.reserve(static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1);
}

// The first record of a source, as sampling reads it: the texts of its fields
// (a quoted field may continue over lines).
enum class Sample {
    Ok,
    CannotOpen, // the source did not open
    Unread,     // it opened, but holds no line, fails to read, or leaves a quoted field open
};
// Anything but Ok leaves `fields` as they were and describes the failure in `error`.
// The source's text is decided by its start and the choice, and given in `text`.
Sample sample_first_record(const std::string& source, std::vector<std::string>& fields,
                           std::string& error, TextChoice choice = {}, TextFormat* text = nullptr);
// The same, for a caller that needs only the number of fields.
Sample count_first_record_fields(const std::string& source, std::size_t& count, std::string& error,
                                 TextChoice choice = {});

// The fields of one source record. Entries past the last field read as empty and
// quoted, so a missing field never counts as an unquoted one.
struct SourceRecord {
    FieldIndex fields;

    std::size_t size() const { return fields.size(); }
    std::string_view value(std::size_t i) const { return i < fields.size() ? fields.text(i) : std::string_view{}; }
    bool unquoted(std::size_t i) const { return i < fields.size() && !fields.quoted(i); }
};

// The same for a record that lies in one short line, its fields taken apart
// once so that each lookup is one load: for runs of many records, where a
// spec reads the same fields several times per record.
class LineRecord {
public:
    // False, as FieldSplitter::split_line(), for a line longer than
    // FieldSplitter::kShortLine or one whose quoted field goes on (the record
    // is then undefined). The fields lie in the line, whose source may be read
    // up to `readable`. Entries past the record's fields, up to `least`, read
    // as fields past the end do (empty, not unquoted), so that at() and
    // unquoted_at() need no bounds below `least`.
    bool split(std::string_view line, const char* readable, std::size_t least = 0) {
        if (line.size() > FieldSplitter::kShortLine)
            return false;
        // A line of n bytes has at most n + 1 fields.
        if (fields_.size() < std::max(line.size() + 1, least))
            fields_.resize(std::max(line.size() + 1, least));
        Field* f = fields_.data();
        auto keep = [&f](std::string_view text, std::size_t, bool quoted) { *f++ = Field{text, quoted}; };
        if (!FieldSplitter::for_each_field_of_line(line, readable, keep))
            return false;
        size_ = static_cast<std::size_t>(f - fields_.data());
        for (Field* const pad_end = fields_.data() + least; f < pad_end; ++f)
            *f = Field{{}, true};
        padded_ = std::max(size_, least);
        readable_ = readable;
        return true;
    }

    std::size_t size() const { return size_; }
    // How far the source of the fields' texts may be read.
    const char* readable() const { return readable_; }
    std::string_view value(std::size_t i) const { return i < size_ ? fields_[i].text : std::string_view{}; }
    bool unquoted(std::size_t i) const { return i < size_ && !fields_[i].quoted; }
    // value() and unquoted() for i below padded().
    std::size_t padded() const { return padded_; }
    std::string_view at(std::size_t i) const { return fields_[i].text; }
    bool unquoted_at(std::size_t i) const { return !fields_[i].quoted; }

private:
    std::vector<Field> fields_;
    std::size_t size_ = 0;
    std::size_t padded_ = 0;
    const char* readable_ = nullptr;
};

// The built-in format names, in the order the format list shows them.
inline constexpr std::string_view kFormatNone = "(none)";
inline constexpr std::string_view kFormatCustomize = "Customize";
inline constexpr std::string_view kUpperCase = "Upper Case";
inline constexpr std::string_view kLowerCase = "Lower Case";
inline constexpr std::string_view kProperCase = "Proper Case";
inline constexpr std::string_view kLeftTrim = "Left Trim";
inline constexpr std::string_view kRightTrim = "Right Trim";
inline constexpr std::string_view kAllTrim = "All Trim";
inline constexpr std::string_view kAlpha = "Alpha";
inline constexpr std::string_view kNumeric = "Numeric";
inline constexpr std::string_view kTruncate = "Truncate";
inline constexpr std::string_view kBlank = "Blank";
inline constexpr std::string_view kDecimalize = "Decimalize";
inline constexpr std::string_view kMaskPrefix = "MASK=";

// The format list: the built-in entries, then every line of Formats.txt in each
// folder in turn (none from a folder whose file cannot be read).
std::vector<std::string> format_catalogue(const std::vector<std::string>& folders);
inline std::vector<std::string> format_catalogue(const std::string& folder) {
    return format_catalogue(std::vector<std::string>{folder});
}

} // namespace tabrino
