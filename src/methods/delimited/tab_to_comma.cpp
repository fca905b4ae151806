#include "methods/delimited/tab_to_comma.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/word_scan.h"

namespace tabrino {

void write_tab_as_comma(std::string_view line, RecordWriter& out) {
    if (line.empty()) {
        out.end_record();
        return;
    }
    if (line.back() == '\t')
        line.remove_suffix(1);
    write_quoted_pieces(line, '\t', out);
}

void write_quoted_pieces(std::string_view line, char separator, RecordWriter& out) {
    // Worst case every byte is a separator: three bytes each, plus the two outer
    // quotes, CR LF and the slack of the eight-byte stores below.
    char* const start = out.reserve(line.size() * 3 + 4 + RecordWriter::kStoreSlack);
    char* o = start;
    *o++ = '"';
    const char* p = line.data();
    const char* const end = p + line.size();
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: most words hold no separator and are copied whole.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t tabs = first_byte_flags(word, separator);
            std::memcpy(o, p, 8);
            if (tabs == 0) {
                o += 8;
                p += 8;
                continue;
            }
            const std::size_t k = first_flagged_byte(tabs);
            o += k;
            p += k + 1;
            o[0] = '"';
            o[1] = ',';
            o[2] = '"';
            o += 3;
        }
    }
    for (; p < end; ++p) {
        if (*p == separator) {
            o[0] = '"';
            o[1] = ',';
            o[2] = '"';
            o += 3;
        } else {
            *o++ = *p;
        }
    }
    o[0] = '"';
    o[1] = '\r';
    o[2] = '\n';
    out.commit(static_cast<std::size_t>(o + 3 - start));
}

Step TabToCommaJob::convert_line(std::string_view line, JobContext& ctx) {
    write_tab_as_comma(line, ctx.destination);
    return Step::Counted;
}

} // namespace tabrino
