// The reformatting value rules: spec rows (lineup, text, format) prepared for a
// run, Western or UTF-8, and applied to the records of a source, each record
// built twice (rows keep buffers between records) and in place as a run's pass
// builds it, and each field through each row's format on its own.
//
// Input: byte 0 chooses the run (bit 0: UTF-8; bit 1: decimal comma; bits 2-3:
// the date order), byte 1 the number of spec rows (its value modulo 16); then
// lines: that many rows, tab-separated cells, and the source's text after them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_reader.h"
#include "core/record_writer.h"
#include "core/split_fields.h"
#include "core/text_buffer.h"
#include "core/text_format.h"
#include "fuzz_support.h"
#include "methods/reformat/reformat_rules.h"
#include "methods/reformat/reformat_run.h"
#include "methods/reformat/reformat_spec.h"

using namespace tabrino;

namespace {

SpecRow row_of(std::string_view line) {
    SpecRow row;
    for (std::string *cell : {&row.lineup, &row.text, &row.format}) {
        std::size_t tab = line.find('\t');
        cell->assign(line.substr(0, tab));
        line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
    return row;
}

// A format appends after what the buffer holds and leaves that alone; on a
// UTF-8 run, valid text and a valid format give valid text.
void check_format(const FormatRule &rule, bool utf8, bool valid_format, std::string_view value) {
    TextBuffer out;
    out.append("held");
    bool number = false;
    std::string message;
    const ValueStatus s = rule.append(value, out, number, message);
    FUZZ_CHECK(out.view().starts_with("held"));
    FUZZ_CHECK(s == ValueStatus::Ok || !message.empty());
    if (s == ValueStatus::Ok && utf8 && valid_format && is_utf8(value))
        FUZZ_CHECK(is_utf8(out.view().substr(4)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t mode = data[0];
    const bool utf8 = (mode & 1) != 0;
    FormatLocale locale = FormatLocale::plain();
    if ((mode & 2) != 0) {
        locale.decimal_point = ',';
        locale.thousands_separator = '.';
    }
    locale.date_order = static_cast<DateOrder>((mode >> 2) % 3);
    const std::size_t row_count = data[1] % 16;

    std::string_view rest(reinterpret_cast<const char *>(data) + 2, size - 2);
    std::vector<SpecRow> rows;
    while (rows.size() < row_count && !rest.empty()) {
        std::size_t end = rest.find('\n');
        rows.push_back(row_of(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const std::size_t last_row = last_spec_row(rows, 1);
    RecordBuilder builder(rows, last_row, locale, utf8);
    std::vector<FormatRule> formats;
    std::vector<bool> valid_format;
    for (const SpecRow &row : rows) {
        formats.emplace_back(row.format, locale, utf8);
        valid_format.push_back(is_utf8(row.format));
    }

    LineReader source = LineReader::from_text(rest);
    source.use_format(TextFormat{utf8 ? Encoding::Utf8 : Encoding::Western, LineEnds::LF, false});
    FieldSplitter splitter;
    SourceRecord record;
    TextBuffer first, second;
    std::string line_text;
    std::string_view line;
    while (source.next_line(line)) {
        if (splitter.split(line, source, record.fields) != SplitResult::Ok)
            break;
        std::string message;
        const bool built = builder.build(record, first, message);
        FUZZ_CHECK(built || !message.empty());
        const std::vector<std::string> notices = builder.mask_errors();
        std::string again;
        FUZZ_CHECK(builder.build(record, second, again) == built);
        FUZZ_CHECK(builder.mask_errors() == notices);
        if (built) {
            FUZZ_CHECK(first.view() == second.view());
            FUZZ_CHECK(!first.empty());
        } else {
            FUZZ_CHECK(again == message);
        }
        // Built in place as a pass builds it, the line followed by bytes it may
        // read: build()'s bytes, unless it leaves the record to build() (which
        // it may do whenever a format's worst case needs more room).
        line_text.assign(line);
        line_text.append(64, ',');
        LineRecord line_record;
        if (line_record.split(std::string_view(line_text.data(), line.size()), line_text.data() + line_text.size(),
                              builder.capacity())) {
            std::string out(first.size() + 64 + RecordWriter::kStoreSlack, '\0');
            const char *end = builder.build_in_place(line_record, out.data(), out.data() + first.size() + 64);
            if (end != nullptr)
                FUZZ_CHECK(built && notices.empty() &&
                           std::string_view(out.data(), static_cast<std::size_t>(end - out.data())) == first.view());
        }
        for (std::size_t r = 0; r < formats.size(); ++r)
            for (std::size_t f = 0; f < record.fields.size(); ++f)
                check_format(formats[r], utf8, valid_format[r], record.value(f));
    }
    return 0;
}
