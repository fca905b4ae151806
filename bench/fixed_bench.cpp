/*
 * Times conversions between fixed-width and comma-delimited records, on ASCII and on UTF-8 text.
 * Each benchmark parses a short list of spec lines into a field table before timing starts, then
 * writes every line of its sample through that table. A shared loop serves the conversions that
 * need only the line; the one that splits fields first has a loop of its own. The samples repeat
 * one record, so each line costs the same work.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/line_reader.h"
#include "core/record_writer.h"
#include "core/split_fields.h"
#include "core/text_format.h"
#include "methods/fixed/fixed_jobs.h"

namespace {

using namespace tabrino;

// ~1 MiB of 102-character fixed-width lines and the same records comma-delimited.
std::string fixed_sample() {
    std::string text;
    while (text.size() < (1u << 20))
        text += "1234    Carla     Van Dyke    12 Main Street           04711"
                "2/3/1977     12345.67call before delivery\r\n";
    return text;
}

std::string csv_sample() {
    std::string text;
    while (text.size() < (1u << 20))
        text += "1234,\"Carla\",\"Van Dyke\",\"12 Main Street\",04711,\"2/3/1977\",12345.67,\"VIP\"\r\n";
    return text;
}

// The same layouts in UTF-8, about one character in ten outside ASCII; fields are
// padded to their widths in characters.
std::string utf8_fixed_sample() {
    // Padding counts characters, not bytes: "Zoë" has 3 characters in 4 bytes, so width 10 adds 7
    // spaces and the field takes 11 bytes.
    auto padded = [](std::string v, std::size_t width, bool right = false) {
        const std::size_t chars = utf8_length(v);
        // The comparison keeps the unsigned subtraction from wrapping; a value longer than its
        // width gets no padding and is not cut.
        std::string pad(width > chars ? width - chars : 0, ' ');
        return right ? pad + v : v + pad;
    };
    std::string text;
    while (text.size() < (1u << 20))
        text += padded("1234", 8) + padded("Zoë", 10) + padded("Peña Müller", 12) +
                padded("12 Hauptstraße", 25) + "04711" + padded("2/3/1977", 10) +
                padded("12345.67", 12, true) + padded("Übergabe à côté", 20) + "\r\n";
    return text;
}

std::string utf8_csv_sample() {
    std::string text;
    while (text.size() < (1u << 20))
        text += "1234,\"Zoë\",\"Peña Müller\",\"12 Hauptstraße\",04711,\"2/3/1977\",12345.67,\"Übergabe\"\r\n";
    return text;
}

// Fields come out in the order of the lines, which are numbered from 1. The lists must hold lines
// the parser accepts, since its message is not passed on.
FieldTable table(SpecLayout layout, std::initializer_list<const char*> lines) {
    FieldTable t;
    std::size_t n = 0;
    for (const char* l : lines)
        parse_spec_line(l, ++n, layout, t);
    return t;
}

template <typename Write>
void run_lines(benchmark::State& state, const std::string& text, Write write) {
    RecordWriter out = RecordWriter::to_memory();
    for (auto _ : state) {
        LineReader r = LineReader::from_text(text);
        std::string_view line;
        while (r.next_line(line))
            write(line, out);
        benchmark::DoNotOptimize(out.memory().data());
        // A new writer after each pass keeps the output at the size of one sample instead of
        // growing with the iteration count.
        out = RecordWriter::to_memory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_FixedToComma(benchmark::State& state) {
    const FieldTable t = table(SpecLayout::FixedToComma,
                               {"1,8,N", "9,10", "19,12", "31,25", "56,5,N", "61,10", "71,12,N", "83,20"});
    run_lines(state, fixed_sample(),
              [&](std::string_view line, RecordWriter& out) { write_fixed_as_comma(line, t, out); });
}
BENCHMARK(BM_FixedToComma);

void BM_Restructure(benchmark::State& state) {
    // The pair after the bar is a start and a length in the source line, the same columns as in
    // BM_FixedToComma; the number before it is the width to fill. "14,R|71,12" puts the 12
    // characters from column 71 into 14. Fields change order, and those at 19, 61 and 83 are left
    // out.
    const FieldTable t = table(SpecLayout::Restructuring,
                               {"12,Z|56,5", "25,L|31,25", "10,R|9,10", "8,Z|1,8", "14,R|71,12"});
    run_lines(state, fixed_sample(),
              [&](std::string_view line, RecordWriter& out) { write_restructured(line, t, out); });
}
BENCHMARK(BM_Restructure);

void BM_CommaToFixed(benchmark::State& state) {
    // The widths are those of the fixed-width columns, 8 + 10 + 12 + 25 + 5 + 10 + 12 + 20 = 102,
    // so this is the way back from BM_FixedToComma.
    const FieldTable t =
        table(SpecLayout::CommaToFixed, {"8,R", "10,L", "12,L", "25,L", "5,Z", "10,L", "12,R", "20,L"});
    const std::string text = csv_sample();
    FieldSplitter splitter;
    std::vector<Field> fields;
    RecordWriter out = RecordWriter::to_memory();
    // This loop is written out because the splitter needs the reader, which run_lines does not
    // give to its callable.
    for (auto _ : state) {
        LineReader r = LineReader::from_text(text);
        std::string_view line;
        while (r.next_line(line)) {
            splitter.split(line, r, fields);
            // The fields are passed together with the splitter's record, so both must come from
            // the same split, and the record is written before the next line is split.
            write_comma_as_fixed({splitter.record(), fields}, t, out);
        }
        benchmark::DoNotOptimize(out.memory().data());
        out = RecordWriter::to_memory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CommaToFixed);

void BM_FixedToCommaUtf8(benchmark::State& state) {
    // Each start is the one before plus its length: 1 + 8 = 9, 9 + 10 = 19, and so on to 83. These
    // are positions in characters and match the widths that utf8_fixed_sample pads to.
    const FieldTable t = table(SpecLayout::FixedToComma,
                               {"1,8,N", "9,10", "19,12", "31,25", "56,5,N", "61,10", "71,12,N", "83,20"});
    run_lines(state, utf8_fixed_sample(),
              [&](std::string_view line, RecordWriter& out) { write_fixed_as_comma_utf8(line, t, out); });
}
BENCHMARK(BM_FixedToCommaUtf8);

void BM_RestructureUtf8(benchmark::State& state) {
    const FieldTable t = table(SpecLayout::Restructuring,
                               {"12,Z|56,5", "25,L|31,25", "10,R|9,10", "8,Z|1,8", "14,R|71,12"});
    run_lines(state, utf8_fixed_sample(),
              [&](std::string_view line, RecordWriter& out) { write_restructured_utf8(line, t, out); });
}
BENCHMARK(BM_RestructureUtf8);

// The one-line path the job takes first, on both kinds of text.
void comma_lines_to_fixed(benchmark::State& state, const std::string& text, bool utf8) {
    const FieldTable t =
        table(SpecLayout::CommaToFixed, {"8,R", "10,L", "12,L", "25,L", "5,Z", "10,L", "12,R", "20,L"});
    // No splitter is involved: the writer gets the raw line. The flag must suit the text, and it
    // stays the same for the whole run.
    run_lines(state, text, [&](std::string_view line, RecordWriter& out) {
        if (utf8)
            write_comma_line_as_fixed_utf8(line, t, out);
        else
            write_comma_line_as_fixed(line, t, out);
    });
}

void BM_CommaLineToFixed(benchmark::State& state) { comma_lines_to_fixed(state, csv_sample(), false); }
BENCHMARK(BM_CommaLineToFixed);

void BM_CommaLineToFixedUtf8(benchmark::State& state) { comma_lines_to_fixed(state, utf8_csv_sample(), true); }
BENCHMARK(BM_CommaLineToFixedUtf8);

} // namespace
