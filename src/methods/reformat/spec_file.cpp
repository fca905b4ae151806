#include "methods/reformat/spec_file.h"

#include <cerrno>
#include <fcntl.h>

#include "core/files.h"
#include "core/line_reader.h"
#include "core/record_writer.h"

namespace tabrino {

SpecFileRead read_spec_file(const std::string& path, std::vector<SpecRow>& rows) {
    std::string error;
    auto file = open_for_reading(path, error);
    if (!file)
        return SpecFileRead::Unreadable;
    LineReader reader(std::move(*file), 64 * 1024);
    std::string_view line;
    std::size_t k = 0;
    while (reader.next_line(line)) {
        if (k == rows.size())
            return SpecFileRead::TooLong;
        std::string* cells[] = {&rows[k].lineup, &rows[k].text, &rows[k].format};
        for (std::string* cell : cells) {
            std::size_t tab = line.find('\t');
            cell->assign(line.substr(0, tab));
            line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        }
        ++k;
    }
    return reader.error().empty() ? SpecFileRead::Filled : SpecFileRead::Unreadable;
}

std::string write_spec_file(const std::string& path, const std::vector<SpecRow>& rows) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return "Cannot create the spec file \"" + path + "\": " + system_error_text(errno) +
               ".";
    RecordWriter out(FileHandle(fd, true), 64 * 1024);
    for (const SpecRow& row : rows) {
        out.write(row.lineup);
        out.put('\t');
        out.write(row.text);
        out.put('\t');
        out.write(row.format);
        out.end_record();
    }
    out.close();
    return out.failures() == 0 ? std::string() : out.last_error();
}

} // namespace tabrino
