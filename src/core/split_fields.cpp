#include "core/split_fields.h"

namespace tabrino {

namespace {

bool only_blanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

} // namespace

SplitResult FieldSplitter::split(std::string_view line, LineReader& source,
                                 std::vector<Field>& fields, const SplitOptions& options) {
    fields.clear();
    std::vector<Span>& spans = spans_;
    spans.clear();

    std::string_view text = line;
    bool owned = false;
    std::size_t pos = 0;          // start of the rest
    std::size_t search_from = 0;  // where the quote-comma search may resume

    while (pos < text.size()) {
        if (options.blank_rest_ends && only_blanks(text.substr(pos)))
            break;
        if (options.hook != nullptr && !options.hook->before_pass())
            return SplitResult::Abandoned;
        if (text[pos] == '"') {
            std::size_t body = pos + 1;
            std::size_t from = search_from > body ? search_from : body;
            std::size_t pair = text.find("\",", from);
            if (pair != std::string_view::npos) {
                spans.push_back({body, pair - body, true});
                pos = pair + 2;
                search_from = 0;
            } else if (text.size() > body && text.back() == '"') {
                spans.push_back({body, text.size() - 1 - body, true});
                pos = text.size();
                search_from = 0;
            } else {
                // Field continuation: join the next line and search again.
                if (!owned) {
                    joined_.assign(text);
                    owned = true;
                }
                std::string_view next;
                if (!source.next_line(next)) {
                    record_ = joined_;
                    return SplitResult::OpenQuotedField;
                }
                // The joined CR LF cannot form a quote-comma pair with what precedes
                // it, so the search resumes at the old end (keeps long fields linear).
                search_from = joined_.size() > 0 ? joined_.size() - 1 : 0;
                joined_.append("\r\n");
                joined_.append(next);
                text = joined_;
            }
        } else {
            std::size_t comma = text.find(',', pos);
            if (comma != std::string_view::npos) {
                spans.push_back({pos, comma - pos, false});
                pos = comma + 1;
            } else {
                spans.push_back({pos, text.size() - pos, false});
                pos = text.size();
            }
        }
        if (options.hook != nullptr)
            options.hook->after_pass();
    }

    record_ = text;
    fields.reserve(spans.size());
    for (const Span& s : spans)
        fields.push_back({text.substr(s.begin, s.size), s.quoted});
    return SplitResult::Ok;
}

SplitResult split_line(std::string_view line, std::vector<Field>& fields) {
    LineReader none = LineReader::from_text({});
    FieldSplitter splitter;
    SplitResult r = splitter.split(line, none, fields);
    return r;
}

} // namespace tabrino
