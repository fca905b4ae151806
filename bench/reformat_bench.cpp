#include <benchmark/benchmark.h>

#include <string>

#include "methods/reformat/picture_format.h"
#include "methods/reformat/reformat_rules.h"
#include "methods/reformat/reformat_run.h"

namespace {

using namespace tabrino;

// Splits one comma-delimited line that outlives the record.
void split_record(std::string_view line, SourceRecord& rec) {
    LineReader none = LineReader::from_text({});
    FieldSplitter splitter;
    splitter.split(line, none, rec.fields);
}

// The out buffer is reused, as the run reuses its record buffer: in steady state
// formatting allocates nothing.
void BM_PictureNumber(benchmark::State& state) {
    Picture picture("#,##0.00");
    FormatLocale locale = FormatLocale::plain();
    TextBuffer out;
    for (auto _ : state) {
        out.clear();
        picture.format("1234567.891", locale, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PictureNumber);

void BM_PictureDate(benchmark::State& state) {
    Picture picture("mm/dd/yy");
    FormatLocale locale = FormatLocale::plain();
    TextBuffer out;
    for (auto _ : state) {
        out.clear();
        picture.format("2/7/1997", locale, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PictureDate);

// One destination value per row kind, on one record.
void BM_RowValue(benchmark::State& state) {
    FormatLocale locale = FormatLocale::plain();
    const SpecRow rows[] = {
        {"1  Id", "", ""},
        {"3  Last", "", "Upper Case"},
        {"2  First", "", "All Trim"},
        {"", "[2] [3], [5]", ""},
        {"7  Amount", "", "#,##0.00"},
        {"6  Date", "", "mm/dd/yy"},
        {"5  Zip", "", "MASK=[1][2]-[3][4][5]"},
    };
    const SpecRow& row = rows[state.range(0)];
    RowRule rule(row, 0, 9, locale);
    SourceRecord rec;
    split_record("42, Anna  Maria ,Smith,12 Main Street,02139,2/7/1997,1234.5,VIP", rec);
    TextBuffer out;
    std::string message;
    for (auto _ : state) {
        out.clear();
        bool number = false;
        rule.append_value(rec, out, number, message);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(row.format.empty() ? (row.text.empty() ? "field" : "merge") : row.format);
}
BENCHMARK(BM_RowValue)->DenseRange(0, 6);

// Case formats and Truncate on 8-bit and UTF-8 runs: the 8-bit loop, a UTF-8 run
// on an ASCII value (the fast path), a UTF-8 value with accented and Greek letters.
void BM_FormatByText(benchmark::State& state) {
    static const char* const kFormats[] = {"Upper Case", "Proper Case", "Truncate=12"};
    const char* format = kFormats[state.range(0)];
    const bool utf8 = state.range(1) != 0;
    const std::string_view value = state.range(2) != 0 ? "jean-éric møller, straße des 17. juni, ωμέγα"
                                                       : "jean-eric moller, strasse des 17. juni, omega";
    FormatLocale locale = FormatLocale::plain();
    FormatRule rule(format, locale, utf8);
    TextBuffer out;
    std::string message;
    for (auto _ : state) {
        out.clear();
        bool number = false;
        rule.append(value, out, number, message);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(value.size()));
    state.SetLabel(std::string(format) + (utf8 ? (state.range(2) != 0 ? ", UTF-8 text" : ", UTF-8 run, ASCII text")
                                               : ", 8-bit"));
}
BENCHMARK(BM_FormatByText)->ArgsProduct({{0, 1, 2}, {0}, {0}})->ArgsProduct({{0, 1, 2}, {1}, {0, 1}});

// Whole records: the rows of the comparison job (bench/lib.sh), then rows that
// sampling filled and the spec file left as they were.
void BM_BuildRecord(benchmark::State& state) {
    FormatLocale locale = FormatLocale::plain();
    const std::vector<SpecRow> rows = {
        {"1  Id", "", ""},          {"3  Last", "", "Upper Case"},       {"2  First", "", "All Trim"},
        {"", "[2] [3], [5]", ""},   {"7  Amount", "", "#,##0.00"},       {"6  Date", "", "mm/dd/yy"},
        {"5  Zip", "", "MASK=[1][2]-[3][4][5]"}, {"4  Address", "", ""}, {"9  x", "", ""},
        {"10  y", "", ""},          {"11  z", "", ""},                   {"12  w", "", ""},
    };
    RecordBuilder builder(rows, last_spec_row(rows, 0), locale);
    SourceRecord rec;
    split_record("42, Anna  Maria ,Smith,12 Main Street,02139,2/7/1997,1234.5,\"VIP\",x,17,\"q\",,", rec);
    TextBuffer out;
    std::string message;
    for (auto _ : state) {
        builder.build(rec, out, message);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BuildRecord);

} // namespace
