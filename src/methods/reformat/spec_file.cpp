/*
 * Moves spec rows between memory and tab-separated text files. Both public readers run through one
 * shared loop and differ only in what limits it: the size of the vector they are given, or a row
 * count up to which the vector may grow. Reading reports its outcome as an enum, while writing
 * returns an error text that is empty on success.
 */
#include "methods/reformat/spec_file.h"

#include <cerrno>
#include <fcntl.h>

#include "core/files.h"
#include "core/line_reader.h"
#include "core/record_writer.h"

namespace tabrino {

namespace {
// Fills rows from the start; with `grow`, rows are added up to grid_rows.
SpecFileRead read_rows(const std::string& path, std::vector<SpecRow>& rows, std::size_t grid_rows,
                       bool grow, SpecFileBeyond* beyond) {
    std::string error;
    auto file = open_for_reading(path, error);
    if (!file)
        return SpecFileRead::Unreadable;
    LineReader lines(std::move(*file), LineReader::kSmallFileBuffer);
    // Spec files written with LF line ends, or with a byte-order mark, read as such.
    lines.detect();
    std::string_view line;
    std::size_t k = 0;
    while (lines.next_line(line)) {
        // A row is added only once a line has arrived for it. With grid_rows 3 and a file of five
        // lines, rows appear for k = 0, 1 and 2; at k = 3 nothing is added, so the next test sees
        // the grid as full.
        if (grow && k == rows.size() && k < grid_rows)
            rows.emplace_back();
        if (k == rows.size()) {
            // Counted to the end, so the window can say what the grid could not hold.
            if (beyond != nullptr) {
                // The line that found no row is already in hand, so it is counted before the next
                // one is fetched.
                do {
                    ++beyond->lines;
                    if (line.find_first_not_of('\t') != std::string_view::npos)
                        ++beyond->filled_lines;
                } while (lines.next_line(line));
            }
            return SpecFileRead::TooLong;
        }
        std::string* cells[] = {&rows[k].lineup, &rows[k].text, &rows[k].format};
        for (std::string* cell : cells) {
            // The line "a<tab>b" gives lineup "a", text "b" and an empty format: without a tab the
            // cell takes the rest and nothing is left for later cells. Each cell is assigned even
            // then, so no old value survives in a filled row.
            std::size_t tab = line.find('\t');
            cell->assign(line.substr(0, tab));
            line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        }
        ++k;
    }
    // The loop also ends when a read fails; only the reader's error text tells that from the end
    // of the file.
    return lines.error().empty() ? SpecFileRead::Filled : SpecFileRead::Unreadable;
}
} // namespace

SpecFileRead read_spec_file(const std::string& path, std::vector<SpecRow>& rows,
                            SpecFileBeyond* beyond) {
    return read_rows(path, rows, rows.size(), false, beyond);
}

SpecFileRead read_spec_lines(const std::string& path, std::vector<SpecRow>& rows,
                             std::size_t grid_rows, SpecFileBeyond* beyond) {
    rows.clear();
    return read_rows(path, rows, grid_rows, true, beyond);
}

std::string spec_lines_beyond_message(const std::string& path, std::size_t rows,
                                      const SpecFileBeyond& beyond) {
    // The total is the grid's rows plus the lines beyond them: 100 rows and 7 further lines give
    // 107.
    return "The spec file \"" + path + "\" has " + std::to_string(rows + beyond.lines) +
           " lines, more than the " + std::to_string(rows) + " rows of the grid. Rows 1 to " +
           std::to_string(rows) + " were filled; the " + std::to_string(beyond.filled_lines) +
           " filled line(s) after them were not read.";
}

std::string write_spec_file(const std::string& path, const std::vector<SpecRow>& rows) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return "Cannot create the spec file \"" + path + "\": " + system_error_text(errno) +
               ".";
    RecordWriter out(FileHandle(fd, true), LineReader::kSmallFileBuffer);
    for (const SpecRow& row : rows) {
        out.write(row.lineup);
        out.put('\t');
        out.write(row.text);
        out.put('\t');
        out.write(row.format);
        out.end_record();
    }
    // Closing comes before the failure count is read, so an error met while closing can still be
    // returned.
    out.close();
    return out.failures() == 0 ? std::string() : out.last_error();
}

} // namespace tabrino
