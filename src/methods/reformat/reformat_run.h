#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/job.h"
#include "methods/reformat/picture_format.h"
#include "methods/reformat/reformat_rules.h"
#include "methods/reformat/reformat_spec.h"

namespace tabrino {

namespace text {
inline constexpr std::string_view kTempNotEmpty =
    " is not empty.  OK to append?  To delete the file, choose Delete from the File menu.";
inline constexpr std::string_view kTempTitle = "TEMP.TXT";
inline constexpr std::string_view kReformatAbortQuestion = "OK to abort the process?";
inline constexpr std::string_view kSavedIn = "The converted file has been saved in ";
inline constexpr std::string_view kViewFromFileMenu = ".  You can view it from the File menu.";
inline constexpr std::string_view kNonNumeric = "Non-numeric field in numeric designated field (";
} // namespace text

// What the reformatting window shows besides the job host's boxes and pointer.
class ReformatView {
public:
    virtual void show_stop_button(bool visible) = 0;
    virtual void hide_progress() = 0;

protected:
    ~ReformatView() = default;
};

struct ReformatRequest {
    std::string source;
    // TEMP.TXT in the program folder for the window; the command line may name another.
    std::string output;
    // The grid's data rows as they stand when Execute is pressed.
    std::vector<SpecRow> rows;
    FormatLocale locale;
    // The source's encoding and line ends as the user chose them.
    TextChoice text{};
    // Rows sampled from the source's first record and left out of a short
    // `rows` (see last_spec_row); 0 when `rows` is the whole grid.
    std::size_t sampled_fields = 0;
};

// The question before appending to a non-empty output and the message at the end;
// both name the output file, which is the program folder and TEMP.TXT in the window.
Message output_append_question(const std::string& output);
Message reformat_end_message(const std::string& output);

// Builds output records from split source records by a spec: the rows prepared
// once for a run with last row L, the record capacity L + 1, the quoting rule.
// Execute and the window's preview share it, so both give the same bytes.
// `utf8`: the source's text is UTF-8, so formats count and case-map characters.
// `sampled`: the rows a short grid leaves out (see last_spec_row).
class RecordBuilder {
public:
    RecordBuilder(const std::vector<SpecRow>& rows, std::size_t last_row, const FormatLocale& locale,
                  bool utf8 = false, std::size_t sampled = 0);

    std::size_t capacity() const { return capacity_; }

    // Builds the record's text (without its line end) into out. False when the
    // record ends the run; `message` then says why. Mask errors do not end it:
    // their messages are in mask_errors() until the next build.
    // For a SourceRecord and a LineRecord.
    template <class Record>
    bool build(const Record& record, TextBuffer& out, std::string& message);
    const std::vector<std::string>& mask_errors() const { return mask_errors_; }

    // build() for a record of one line, written straight at o up to limit: the
    // record's end, or nullptr when the record needs build() (it ends the run,
    // has a mask error or does not fit). Otherwise the bytes are build()'s.
    // Fields are moved sixteen bytes at a time, so it may store up to
    // RecordWriter::kStoreSlack bytes past limit, as a pass allows. The record
    // is split padded to capacity() (LineRecord::split), so that no field the
    // spec reads needs a bounds check.
    char* build_in_place(const LineRecord& record, char* o, char* limit);

private:
    // The rows that yield a field, in order: one prepared rule, or a run of plain
    // rows, which keep nothing per row (sampling a record of a million fields
    // gives a million rows).
    static constexpr std::size_t kPlainRun = static_cast<std::size_t>(-1);
    struct Part {
        std::size_t rule; // index into rules_, or kPlainRun
        std::size_t first, end;
    };

    // The parts as build_in_place() takes them: most rows copy or case-map a
    // field and need only its entry to be quoted, so they skip the rule.
    struct Step {
        enum class Kind : std::uint8_t {
            Plain,   // rows [first, end) that take their own field as it is
            AsIs,    // a field as it is, by the rule's quoting
            Table,   // a field mapped byte by byte through `table`
            Trim,    // a field under All Trim
            Put,     // a field under a format that puts its bytes (FormatRule::put)
            Mask,    // Put for a mask: its usual values as a block (put_mask_block)
            Merge,   // merged text as it is
            Picture, // a field under a picture: its usual values straight, others by the rule
            Rule,    // anything else: the rule builds the value
        };
        Kind kind;
        bool alpha = false;    // always quoted
        bool numeric = false;  // must be a number unless its entry is unquoted
        std::size_t first = 0; // Plain: the first row; otherwise the source field
        std::size_t end = 0;   // Plain: past the last row; otherwise the row's position
        const char* table = nullptr;
        // Table: the first letter that the table shifts by 32 below 0x80
        // ('a' for Upper Case, 'A' for Lower Case); 0 when it is another table.
        char case_from = 0;
        const Picture* picture = nullptr;
        const RowRule* rule = nullptr;
    };

    std::size_t capacity_;
    std::vector<Part> parts_;
    std::vector<Step> steps_;
    std::vector<RowRule> rules_;
    std::vector<std::string> mask_errors_;
    std::string step_message_;
};

// One record of a preview: the output record's text, the mask messages a run
// would show for it, or the reason a run would end at it.
struct PreviewRecord {
    std::string text;
    std::vector<std::string> notices;
    // Empty unless the run would end here; the preview stops at such a record.
    std::string failure;
};

// The first output records a run would write for the request, writing nothing
// and asking nothing; `previous_last_row` is the session's L. The source's text
// is decided as a run decides it. A source that cannot be opened gives one
// record whose failure says so. `cancelled` is looked at
// between records so that a newer preview can take over.
std::vector<PreviewRecord> preview_records(const ReformatRequest& request, std::size_t previous_last_row,
                                           std::size_t max_records,
                                           const std::atomic<bool>* cancelled = nullptr);

// The reformatting window's run. One session per window: it keeps the last row L
// between runs, as a run with an empty spec falls back on it.
class ReformatSession {
public:
    std::size_t last_row() const { return last_row_; }

    // Appends one reformatted record per non-blank source record to the output.
    // A stop request left over from an earlier run is cleared at the start.
    JobResult run(JobHost& host, const ReformatRequest& request, ReformatView* view = nullptr);

private:
    std::size_t last_row_ = 0;
};

} // namespace tabrino
