/*
 * Times text substitution and line wrapping on the same 4,000 generated lines. The lines are built
 * before the timed loop from a fixed seed, so all cases work on equal input. Both benchmarks add
 * up line lengths as they go, and that running sum is the byte total reported.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/record_writer.h"
#include "methods/utilities/substitute.h"
#include "methods/utilities/wrap_text.h"

namespace {

using namespace tabrino;

std::vector<std::string> prose_lines() {
    std::mt19937 rng(7);
    // "a,,b" is there for the repeated case, which replaces a double comma with a single one.
    const char* words[] = {"the", "quick", "brown", "fox", "Main", "Street", "a,,b", "delivery"};
    std::vector<std::string> lines;
    for (int i = 0; i < 4000; ++i) {
        std::string line;
        // A line gets 3 to 62 words, 3 plus a remainder of 0 to 59, each followed by a space, so
        // every line ends in one.
        for (auto n = 3 + rng() % 60; n > 0; --n) {
            line += words[rng() % 8];
            line += ' ';
        }
        lines.push_back(line);
    }
    return lines;
}

void BM_SubstituteLine(benchmark::State& state, const char* from, const char* to) {
    const auto lines = prose_lines();
    Substituter s(from, to);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& l : lines) {
            bool cut = false;
            benchmark::DoNotOptimize(s.apply(l, cut));
            bytes += l.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_SubstituteLine, plain, "Street", "St.");
BENCHMARK_CAPTURE(BM_SubstituteLine, repeated, ",,", ",");
// The replacement contains the text searched for, so "foxes" would match again if the result were
// searched anew.
BENCHMARK_CAPTURE(BM_SubstituteLine, to_holds_from, "fox", "foxes");

void BM_WrapLine(benchmark::State& state) {
    const auto lines = prose_lines();
    RecordWriter out = RecordWriter::to_memory();
    std::size_t bytes = 0;
    for (auto _ : state) {
        out = RecordWriter::to_memory();
        for (const auto& l : lines) {
            wrap_line(l, 60, out);
            bytes += l.size();
        }
        benchmark::DoNotOptimize(out.memory().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WrapLine);

} // namespace
