// The quoting of separated text, by the copy this CPU uses and by the portable
// one, against the rule byte by byte: every separator becomes quote, comma,
// quote inside one pair of quotes, then CR LF.
//
// Input: byte 0 is the separator; the rest is the text.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_reader.h"
#include "core/record_writer.h"
#include "fuzz_support.h"
#include "methods/delimited/tab_to_comma.h"

using namespace tabrino;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const char separator = static_cast<char>(data[0]);
    // An exact copy, so that a read past the text's end is caught.
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::string want = "\"";
    for (char c : text)
        want += c == separator ? std::string("\",\"") : std::string(1, c);
    want += "\"\r\n";
    RecordWriter chosen = RecordWriter::to_memory();
    write_quoted_pieces(text, separator, chosen);
    FUZZ_CHECK(chosen.memory() == want);
    RecordWriter portable = RecordWriter::to_memory();
    write_quoted_pieces_portable(text, separator, portable);
    FUZZ_CHECK(portable.memory() == want);

    if (separator == '\r' || separator == '\n')
        return 0;
    const bool tab_rule = (data[0] & 2) != 0;
    const LineQuoting how{.separator = separator,
                          .lf_ends = (data[0] & 1) != 0,
                          .drop_last_separator = tab_rule,
                          .empty_line_bare = tab_rule};
    LineReader reader = LineReader::from_text(text);
    reader.use_format(TextFormat{.line_ends = how.lf_ends ? LineEnds::LF : LineEnds::CR});
    RecordWriter one_by_one = RecordWriter::to_memory();
    std::uint64_t lines = 0;
    for (std::string_view line; reader.next_line(line); ++lines) {
        if (tab_rule) {
            if (line.empty()) {
                one_by_one.end_record();
                continue;
            }
            if (line.back() == separator)
                line.remove_suffix(1);
        }
        write_quoted_pieces(line, separator, one_by_one);
    }
    for (bool use_portable : {false, true}) {
        RecordWriter pass = RecordWriter::to_memory();
        FUZZ_CHECK(write_quoted_lines(text, how, pass, use_portable) == lines);
        FUZZ_CHECK(pass.memory() == one_by_one.memory());
    }
    return 0;
}
