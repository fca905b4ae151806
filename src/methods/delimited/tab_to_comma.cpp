#include "methods/delimited/tab_to_comma.h"

#include <cstring>

namespace tabrino {

void write_tab_as_comma(std::string_view line, RecordWriter& out) {
    if (!line.empty()) {
        if (line.back() == '\t')
            line.remove_suffix(1);
        out.put('"');
        while (true) {
            const void* tab = std::memchr(line.data(), '\t', line.size());
            if (tab == nullptr)
                break;
            auto at = static_cast<std::size_t>(static_cast<const char*>(tab) - line.data());
            out.write(line.substr(0, at));
            out.write(std::string_view("\",\"", 3));
            line.remove_prefix(at + 1);
        }
        out.write(line);
        out.put('"');
    }
    out.end_record();
}

Step TabToCommaJob::convert(JobContext& ctx) {
    std::string_view line;
    if (!ctx.source.next_line(line))
        return Step::End;
    write_tab_as_comma(line, ctx.destination);
    return Step::Counted;
}

} // namespace tabrino
