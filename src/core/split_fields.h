#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_reader.h"

namespace tabrino {

struct Field {
    std::string_view text;
    bool quoted = false;
};

// Hooks for a caller that polls and yields while a record is split (one pass of
// the splitting loop is one field or one joined continuation line).
class SplitPassHook {
public:
    // Before each pass (asked only when SplitOptions::hook_polls is set); false
    // abandons the record.
    virtual bool before_pass() { return true; }
    virtual void after_pass() = 0;

protected:
    ~SplitPassHook() = default;
};

struct SplitOptions {
    // A rest made only of blanks ends the record without a further field.
    bool blank_rest_ends = false;
    SplitPassHook* hook = nullptr;
    // False when the hook only yields after each pass and never abandons a
    // record, which spares a call per field.
    bool hook_polls = true;
};

enum class SplitResult {
    Ok,
    // The source ended inside a quoted field: no record.
    OpenQuotedField,
    // The hook abandoned the record.
    Abandoned,
};

// Splits comma-delimited records into fields with their quoted flags. A field
// that starts with a double quote runs to the next quote directly followed by a
// comma, or to a quote at the end of the text; otherwise it continues on the next
// line of the source, joined by CR LF. Doubled quotes are kept as they are, nothing
// is trimmed, and a trailing comma gives no empty last field.
//
// The fields are views into the line or into the splitter's own buffer and stay
// valid until the next split or the next read from the source.
class FieldSplitter {
public:
    SplitResult split(std::string_view line, LineReader& source, std::vector<Field>& fields,
                      const SplitOptions& options = {});

    // The whole text of the last record, continued lines joined by CR LF.
    std::string_view record() const { return record_; }

private:
    // Fields are kept as offsets while the record may still move into joined_.
    struct Span {
        std::size_t begin;
        std::size_t size;
        bool quoted;
    };
    std::vector<Span> spans_;
    std::string joined_;
    std::string_view record_;
};

} // namespace tabrino
