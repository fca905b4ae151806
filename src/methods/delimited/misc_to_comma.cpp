#include "methods/delimited/misc_to_comma.h"

#include <cstring>

#include "core/case_table.h"
#include "methods/delimited/tab_to_comma.h"

namespace tabrino {

std::string delimiter_for(std::string_view box_text) {
    return box_text == "Tab" ? std::string("\t") : std::string(box_text);
}

void write_delimited_as_comma(std::string_view line, std::string_view delimiter, RecordWriter& out) {
    if (delimiter.size() == 1) {
        write_quoted_pieces(line, delimiter.front(), out);
        return;
    }
    // The search goes on behind each replaced delimiter.
    out.put('"');
    for (std::size_t n; (n = line.find(delimiter)) != std::string_view::npos;) {
        out.write(line.substr(0, n));
        out.write(std::string_view("\",\"", 3));
        line.remove_prefix(n + delimiter.size());
    }
    out.write(line);
    out.put('"');
    out.end_record();
}

void MiscToCommaJob::use_text(const TextFormat& text) {
    refused_.clear();
    std::string bytes;
    if (typed_text_for(delimiter_for(box_text_), text, bytes, refused_))
        delimiter_ = std::move(bytes);
}

bool MiscToCommaJob::check(JobHost& host) {
    if (box_text_.empty()) {
        host.ask(notice(text::kSpecifyDelimiter));
        return false;
    }
    // Before the questions about spaces: a run that cannot start asks nothing.
    if (!refused_.empty()) {
        host.ask(notice(refused_));
        return false;
    }
    // A delimiter of spaces meets both questions, one after the other.
    if (is_blank(box_text_) &&
        host.ask(question(text::kSpecifyDelimiter, Buttons::YesNoCancel, Icon::Exclamation)) != Button::Yes)
        return false;
    if ((box_text_.front() == ' ' || box_text_.back() == ' ') &&
        host.ask(question(text::kDelimiterHasSpaces, Buttons::YesNoCancel, Icon::Exclamation)) != Button::Yes)
        return false;
    return true;
}

Step MiscToCommaJob::convert_line(std::string_view line, JobContext& ctx) {
    write_delimited_as_comma(line, delimiter_, ctx.destination);
    return Step::Counted;
}

RecordRun MiscToCommaJob::convert_run(JobContext& ctx, const RunStart& start) {
    // One byte that is no line end is quoted line after line in one pass.
    if (delimiter_.size() == 1 && delimiter_[0] != '\r' && delimiter_[0] != '\n') {
        const LineQuoting how{.separator = delimiter_[0],
                              .lf_ends = ctx.source.format().line_ends == LineEnds::LF};
        return convert_quoted_run(ctx, start, how);
    }
    return convert_run_of(*this, ctx, start);
}

} // namespace tabrino
