/*
 * Times three conversions of delimited records into memory. One template drives the reader and the
 * writer and takes the conversion as a callable, so the benchmarks differ only in their sample and
 * that callable. Two of them split a quoted line into fields and write from those; the third hands
 * the raw line and its delimiter straight to the writer.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/case_table.h"
#include "core/line_reader.h"
#include "core/record_writer.h"
#include "core/split_fields.h"
#include "methods/delimited/html_rows.h"
#include "methods/delimited/misc_to_comma.h"
#include "methods/delimited/vertical_listing.h"

namespace {

using namespace tabrino;

// ~1 MiB of realistic records joined by `separator`, text fields optionally quoted.
std::string sample(std::string_view separator, bool quoted) {
    std::mt19937 rng(42);
    // The empty word makes empty fields: two separators in a row when unquoted, a bare pair of
    // quotes when quoted.
    const char* words[] = {"Smith", "Jones", "Main Street", "Springfield", "ACME, Inc.", "42", "3.14", ""};
    std::string text;
    while (text.size() < (1u << 20)) {
        for (int f = 0; f < 8; ++f) {
            if (f > 0)
                text += separator;
            std::string w = words[rng() % 8];
            text += quoted ? "\"" + w + "\"" : w;
        }
        text += "\r\n";
    }
    return text;
}

// Reader and writer are made anew in each pass, so output never builds up across iterations, and
// making them is part of the time. The reader is handed to the callable because the splitter needs
// it next to the line.
template <typename Convert>
void each_line(benchmark::State& state, const std::string& text, Convert convert) {
    for (auto _ : state) {
        LineReader r = LineReader::from_text(text);
        RecordWriter out = RecordWriter::to_memory();
        std::string_view line;
        while (r.next_line(line))
            convert(line, r, out);
        benchmark::DoNotOptimize(out.memory().size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_MiscToCommaRecord(benchmark::State& state) {
    // The argument is the delimiter's length: 1 gives "|", 2 gives "::".
    const std::string delimiter = state.range(0) == 1 ? "|" : "::";
    each_line(state, sample(delimiter, false), [&](std::string_view line, LineReader&, RecordWriter& out) {
        write_delimited_as_comma(line, delimiter, out);
    });
}
BENCHMARK(BM_MiscToCommaRecord)->Arg(1)->Arg(2);

void BM_HtmlRowRecord(benchmark::State& state) {
    FieldSplitter splitter;
    FieldIndex fields;
    each_line(state, sample(",", true), [&](std::string_view line, LineReader& r, RecordWriter& out) {
        splitter.split(line, r, fields);
        write_html_row(fields, out);
    });
}
BENCHMARK(BM_HtmlRowRecord);

void BM_VerticalBlockRecord(benchmark::State& state) {
    FieldSplitter splitter;
    FieldIndex fields;
    each_line(state, sample(",", true), [&](std::string_view line, LineReader& r, RecordWriter& out) {
        line = trim_spaces(line);
        // The split that needs only the line is tried first; when it returns false, the general
        // split takes over with the reader.
        if (!splitter.split_line(line, fields))
            splitter.split(line, r, fields, {.blank_rest_ends = true});
        write_vertical_block(fields, true, out);
    });
}
BENCHMARK(BM_VerticalBlockRecord);

} // namespace
