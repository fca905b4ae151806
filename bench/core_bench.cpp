/*
 * Measures throughput of line reading, field splitting, field walking and tab-to-comma conversion,
 * all on generated text held in memory. Each benchmark builds its text once, before the timed
 * loop, then goes through it from the start on every iteration. The totals handed to DoNotOptimize
 * keep the compiler from dropping the work, and the byte counts turn the times into bytes per
 * second.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "core/line_reader.h"
#include "core/record_writer.h"
#include "core/split_fields.h"
#include "methods/delimited/tab_to_comma.h"

namespace {

using namespace tabrino;

// ~1 MiB of realistic records: names, numbers, dates, some quoted commas.
std::string sample(char separator, bool quoted) {
    // The fixed seed gives the same text on every run, so timings stay comparable.
    std::mt19937 rng(42);
    const char* words[] = {"Smith", "Jones", "Main Street", "Springfield", "ACME, Inc.", "42", "3.14", "1997-02-07"};
    std::string text;
    // The size is tested only between records, so the text ends with a whole record, slightly past
    // 1 MiB.
    while (text.size() < (1u << 20)) {
        for (int f = 0; f < 8; ++f) {
            if (f > 0)
                text.push_back(separator);
            // The 8 must match the number of words. "ACME, Inc." holds a comma, so comma-separated
            // text needs quoted set to keep eight fields per record.
            std::string w = words[rng() % 8];
            if (quoted)
                text += "\"" + w + "\"";
            else
                text += w;
        }
        text += "\r\n";
    }
    return text;
}

void BM_ReadLines(benchmark::State& state) {
    const std::string text = sample('\t', false);
    for (auto _ : state) {
        // Reading uses the reader up, so each iteration starts with a new one.
        LineReader r = LineReader::from_text(text);
        std::string_view line;
        std::size_t n = 0;
        while (r.next_line(line))
            n += line.size();
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadLines);

void BM_SplitFields(benchmark::State& state) {
    const std::string text = sample(',', true);
    FieldSplitter splitter;
    std::vector<Field> fields;
    for (auto _ : state) {
        LineReader r = LineReader::from_text(text);
        std::string_view line;
        std::size_t n = 0;
        while (r.next_line(line)) {
            splitter.split(line, r, fields);
            n += fields.size();
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SplitFields);

// The walk over the fields of lines lying in a buffer, as a pass takes them:
// by a block search per field (0) or from the line's bit maps (1).
void BM_WalkLines(benchmark::State& state) {
    const std::string text = sample(',', true);
    const char* const end = text.data() + text.size();
    const bool mapped = state.range(0) == 1;
    for (auto _ : state) {
        std::size_t n = 0;
        auto count = [&n](std::string_view field, std::size_t, bool) { n += field.size(); };
        // Stops once kMappedLine bytes or fewer remain, so the last lines are not walked in either
        // mode.
        for (const char* p = text.data(); end - p > static_cast<std::ptrdiff_t>(FieldSplitter::kMappedLine);) {
            // Always finds a CR: p stands at a record's start, and every record ends in CR LF,
            // which p = e + 2 then steps over.
            const char* const e = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
            const std::string_view line(p, static_cast<std::size_t>(e - p));
            if (mapped)
                FieldSplitter::for_each_field_of_line(line, end, count);
            else
                FieldSplitter::walk_line<true>(line, count);
            p = e + 2;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WalkLines)->Arg(0)->Arg(1);

void BM_TabToCommaRecord(benchmark::State& state) {
    const std::string text = sample('\t', false);
    for (auto _ : state) {
        LineReader r = LineReader::from_text(text);
        // A new writer per iteration keeps output from piling up; its setup and memory growth
        // count in the time.
        RecordWriter out = RecordWriter::to_memory();
        std::string_view line;
        while (r.next_line(line))
            write_tab_as_comma(line, out);
        benchmark::DoNotOptimize(out.memory().size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TabToCommaRecord);

} // namespace
