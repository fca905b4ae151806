/*
 * Turns a source's first record into starting spec rows, works out the last spec row a run must
 * cover, and gathers the list of formats. Both sampling functions go through one routine that
 * opens the source, detects its text, splits one record and hands the fields to a callback. The
 * rows built from those fields end in a fixed number of empty ones, and the row arithmetic relies
 * on that padding to recover the field count from the grid's size alone. Nothing is kept between
 * calls: the previous last row comes in as an argument.
 */
#include "methods/reformat/reformat_spec.h"

#include <algorithm>

#include "core/files.h"
#include "core/line_reader.h"
#include "core/messages.h"

namespace tabrino {

std::size_t sampled_field_count(std::size_t data_rows) {
    // The grid counts its caption row too: n = grid rows - 20 = data rows - 19.
    return data_rows > kEmptyRowsAfterSample ? data_rows - kEmptyRowsAfterSample : 0;
}

// The result never falls below the sampled field count. If five fields were sampled and only row 3
// is still filled, the scan gives 3 but n is 5, so 5 is returned.
std::size_t last_spec_row(const std::vector<SpecRow>& rows, std::size_t previous, std::size_t sampled) {
    std::size_t last = 0;
    if (rows.size() < sampled) {
        // The last sampled row left out is filled: its lineup names its field.
        last = sampled;
    } else {
        for (std::size_t i = rows.size(); i > 0; --i) {
            // Scanned from the end, so empty rows between filled ones stay inside the range. Only
            // lineup and text make a row count as filled.
            if (!rows[i - 1].lineup.empty() || !rows[i - 1].text.empty()) {
                last = i;
                break;
            }
        }
    }
    // A grid with no filled row falls back on the previous last row, still subject to the minimum
    // below.
    if (last == 0)
        last = previous;
    std::size_t n = std::max(sampled_field_count(rows.size()), sampled);
    return last < n ? n : last;
}

std::string sampled_lineup(std::size_t k, std::string_view name) {
    std::string lineup = std::to_string(k) + "  ";
    lineup.append(name);
    return lineup;
}

std::string lineup_list_entry(std::size_t k, std::string_view name, bool utf8) {
    // On UTF-8 the cut length comes from utf8_prefix, since a cut at byte 12 could split a
    // character. A shorter name is kept whole.
    return sampled_lineup(k, name.substr(0, utf8 ? utf8_prefix(name, 12) : 12));
}

namespace {
template <typename Fields, typename Text>
std::vector<SpecRow> rows_for(const Fields& first_record, Text text) {
    std::vector<SpecRow> rows;
    rows.reserve(first_record.size() + kEmptyRowsAfterSample);
    for (std::size_t k = 0; k < first_record.size(); ++k)
        rows.push_back(SpecRow{sampled_lineup(k + 1, text(first_record[k])), {}, {}});
    // The padding must stay equal to what sampled_field_count() subtracts, or an untouched sample
    // would give the wrong last row.
    rows.resize(first_record.size() + kEmptyRowsAfterSample);
    return rows;
}
} // namespace

std::vector<SpecRow> sampled_rows(const std::vector<Field>& first_record) {
    return rows_for(first_record, [](const Field& f) { return f.text; });
}

std::vector<SpecRow> sampled_rows(const std::vector<std::string>& first_record) {
    return rows_for(first_record, [](const std::string& f) { return std::string_view(f); });
}

namespace {
// Splits the source's first record and hands its fields to `take`.
template <typename Take>
Sample sample_with(const std::string& source, std::string& error, TextChoice choice, TextFormat* text,
                   Take take) {
    std::string why;
    auto file = open_for_reading(source, why);
    if (!file) {
        error = "Cannot open the source file \"" + source + "\": " + why + ".";
        return Sample::CannotOpen;
    }
    LineReader reader(std::move(*file), LineReader::kSmallFileBuffer);
    // Detection comes before the first read, so the caller gets the text format even when the
    // result is Unread. After CannotOpen it is left unset.
    const TextFormat& format = reader.detect(choice);
    if (text != nullptr)
        *text = format;
    std::string_view line;
    if (!reader.next_line(line)) {
        error = reader.error().empty() ? "The source file \"" + source + "\" is empty."
                                       : reader.error();
        return Sample::Unread;
    }
    FieldSplitter splitter;
    FieldIndex split;
    reserve_fields(line, split);
    // The splitter also takes the reader because a quoted field may go on past this line. A read
    // error is reported in preference to the open quote.
    if (splitter.split(line, reader, split) != SplitResult::Ok) {
        error = reader.error().empty() ? std::string(text::kOpenQuotedField) : reader.error();
        return Sample::Unread;
    }
    // Reached only on success, so a failed sample leaves the caller's fields or count as they
    // were.
    take(split);
    return Sample::Ok;
}
} // namespace

Sample sample_first_record(const std::string& source, std::vector<std::string>& fields,
                           std::string& error, TextChoice choice, TextFormat* text) {
    return sample_with(source, error, choice, text, [&](const FieldIndex& split) {
        fields.clear();
        fields.reserve(split.size());
        for (std::size_t i = 0; i < split.size(); ++i)
            fields.emplace_back(split.text(i));
    });
}

Sample count_first_record_fields(const std::string& source, std::size_t& count, std::string& error,
                                 TextChoice choice) {
    return sample_with(source, error, choice, nullptr,
                       [&](const FieldIndex& split) { count = split.size(); });
}

std::vector<std::string> format_catalogue(const std::vector<std::string>& folders) {
    std::vector<std::string> list{
        std::string(kFormatNone), std::string(kFormatCustomize), std::string(kUpperCase),
        std::string(kLowerCase),  std::string(kProperCase),      std::string(kLeftTrim),
        std::string(kRightTrim),  std::string(kAllTrim),         std::string(kAlpha),
        std::string(kNumeric),    std::string(kTruncate),        std::string(kBlank),
        "mm/dd/yy",               "mmddyy",                      "yymmdd",
        "#0.00",                  "#,##0.00",                    std::string(kDecimalize),
        std::string()};
    for (const std::string& folder : folders) {
        std::string error;
        // The name is appended directly, so each folder must already end in its separator. A
        // folder whose file cannot be opened adds nothing, and its error is dropped.
        auto file = open_for_reading(folder + "Formats.txt", error);
        if (!file)
            continue;
        LineReader reader(std::move(*file), LineReader::kSmallFileBuffer);
        reader.detect();
        std::string_view line;
        // Lines are added as read, after the built-in entries and in folder order; blank and
        // repeated ones are kept.
        while (reader.next_line(line))
            list.emplace_back(line);
    }
    return list;
}

} // namespace tabrino
