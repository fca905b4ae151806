#include "methods/reformat/spec_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/files.h"
#include "core/line_reader.h"
#include "core/record_writer.h"

namespace tabrino {

namespace {

constexpr std::size_t kSpecBuffer = 64 * 1024;

// The lines of a spec file by the CR rule, or by line feeds for a file written
// with LF line ends (a CR before the LF then belongs to the line end).
class SpecLines {
public:
    SpecLines(FileHandle file, bool lf) : reader_(std::move(file), kSpecBuffer), lf_(lf) {}

    bool next(std::string_view& line) {
        if (!lf_)
            return reader_.next_line(line);
        for (;;) {
            std::size_t nl = carry_.find('\n', scanned_);
            if (nl != std::string::npos) {
                line = std::string_view(carry_).substr(begin_, nl - begin_);
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                begin_ = scanned_ = nl + 1;
                return true;
            }
            carry_.erase(0, begin_);
            begin_ = 0;
            scanned_ = carry_.size();
            std::string_view chunk;
            if (!reader_.next_bytes(kSpecBuffer, chunk)) {
                if (carry_.empty())
                    return false;
                // The last line needs no line end.
                last_.swap(carry_);
                carry_.clear();
                scanned_ = 0;
                line = last_;
                return true;
            }
            carry_.append(chunk);
        }
    }
    const std::string& error() const { return reader_.error(); }

private:
    LineReader reader_;
    bool lf_;
    std::string carry_, last_;
    std::size_t begin_ = 0, scanned_ = 0;
};

// The start of the file decides its line ends; a file that cannot be looked at
// that way (not seekable) keeps the CR rule.
bool written_with_lf(const FileHandle& file) {
    std::string head(kSpecBuffer, '\0');
    ssize_t n = ::pread(file.fd(), head.data(), head.size(), 0);
    if (n <= 0)
        return false;
    head.resize(static_cast<std::size_t>(n));
    return lf_only_line_ends(head);
}

} // namespace

SpecFileRead read_spec_file(const std::string& path, std::vector<SpecRow>& rows,
                            SpecFileBeyond* beyond) {
    std::string error;
    auto file = open_for_reading(path, error);
    if (!file)
        return SpecFileRead::Unreadable;
    const bool lf = written_with_lf(*file);
    SpecLines lines(std::move(*file), lf);
    std::string_view line;
    std::size_t k = 0;
    while (lines.next(line)) {
        if (k == rows.size()) {
            // Counted to the end, so the window can say what the grid could not hold.
            if (beyond != nullptr) {
                do {
                    ++beyond->lines;
                    if (line.find_first_not_of('\t') != std::string_view::npos)
                        ++beyond->filled_lines;
                } while (lines.next(line));
            }
            return SpecFileRead::TooLong;
        }
        std::string* cells[] = {&rows[k].lineup, &rows[k].text, &rows[k].format};
        for (std::string* cell : cells) {
            std::size_t tab = line.find('\t');
            cell->assign(line.substr(0, tab));
            line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        }
        ++k;
    }
    return lines.error().empty() ? SpecFileRead::Filled : SpecFileRead::Unreadable;
}

std::string spec_lines_beyond_message(const std::string& path, std::size_t rows,
                                      const SpecFileBeyond& beyond) {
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
