#include "methods/reformat/reformat_spec.h"

#include "core/files.h"
#include "core/line_reader.h"

namespace tabrino {

std::size_t sampled_field_count(std::size_t data_rows) {
    // The grid counts its caption row too: n = grid rows - 20 = data rows - 19.
    return data_rows > kEmptyRowsAfterSample ? data_rows - kEmptyRowsAfterSample : 0;
}

std::size_t last_spec_row(const std::vector<SpecRow>& rows, std::size_t previous) {
    std::size_t last = 0;
    for (std::size_t i = rows.size(); i > 0; --i) {
        if (!rows[i - 1].lineup.empty() || !rows[i - 1].text.empty()) {
            last = i;
            break;
        }
    }
    if (last == 0)
        last = previous;
    std::size_t n = sampled_field_count(rows.size());
    return last < n ? n : last;
}

std::vector<SpecRow> sampled_rows(const std::vector<Field>& first_record) {
    std::vector<SpecRow> rows;
    rows.reserve(first_record.size() + kEmptyRowsAfterSample);
    for (std::size_t k = 0; k < first_record.size(); ++k) {
        SpecRow row;
        row.lineup = std::to_string(k + 1) + "  ";
        row.lineup.append(first_record[k].text);
        rows.push_back(std::move(row));
    }
    rows.resize(first_record.size() + kEmptyRowsAfterSample);
    return rows;
}

std::vector<std::string> format_catalogue(const std::string& program_folder) {
    std::vector<std::string> list{
        std::string(kFormatNone), std::string(kFormatCustomize), std::string(kUpperCase),
        std::string(kLowerCase),  std::string(kProperCase),      std::string(kLeftTrim),
        std::string(kRightTrim),  std::string(kAllTrim),         std::string(kAlpha),
        std::string(kNumeric),    std::string(kTruncate),        std::string(kBlank),
        "mm/dd/yy",               "mmddyy",                      "yymmdd",
        "#0.00",                  "#,##0.00",                    std::string(kDecimalize),
        std::string()};
    std::string error;
    auto file = open_for_reading(program_folder + "Formats.txt", error);
    if (!file)
        return list;
    LineReader reader(std::move(*file), 64 * 1024);
    std::string_view line;
    while (reader.next_line(line))
        list.emplace_back(line);
    return list;
}

} // namespace tabrino
