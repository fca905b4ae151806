// The field splitter over every record of a file, its continuation lines read
// through a line reader whose reads come in short pieces. Each record's fields,
// put back together with their quotes and commas, must give the record's text.
//
// A line that the one-pass split takes whole must give the same record and fields.
//
// Input: byte 0 holds the options (bit 0: a blank rest ends the record; bit 1:
// LF line ends; bit 2: a hook that gives up at pass 1 + bits 4-7;
// bit 3: the hook only yields), byte 1 the size reads are cut to (0: whole);
// the rest is the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/line_reader.h"
#include "core/split_fields.h"
#include "fuzz_support.h"

using namespace tabrino;

namespace {

class GiveUpAt final : public SplitPassHook {
  public:
    explicit GiveUpAt(unsigned pass) : pass_(pass) {}
    bool before_pass() override {
        ++asked_;
        return asked_ < pass_;
    }
    void after_pass() override { ++passes_; }
    unsigned asked() const { return asked_; }
    unsigned passes() const { return passes_; }
    void reset() { asked_ = passes_ = 0; }

  private:
    unsigned pass_;
    unsigned asked_ = 0;
    unsigned passes_ = 0;
};

bool only_blanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The fields with their quotes and separating commas; the record may go on
// with a trailing comma, and (when a blank rest ends it) blanks after that.
void check_rebuilds(std::string_view record, const std::vector<Field> &fields,
                    bool blank_rest_ends) {
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        // Views into the record, which every field lies in.
        FUZZ_CHECK(f.text.empty() ||
                   (f.text.data() >= record.data() &&
                    f.text.data() + f.text.size() <= record.data() + record.size()));
        if (f.quoted) {
            // The first quote-comma pair ends a quoted field.
            FUZZ_CHECK(f.text.find("\",") == std::string_view::npos);
        } else {
            FUZZ_CHECK(f.text.find(',') == std::string_view::npos);
            FUZZ_CHECK(f.text.empty() || f.text[0] != '"');
        }
        if (i > 0)
            joined += ',';
        if (f.quoted)
            joined += '"';
        joined += f.text;
        if (f.quoted)
            joined += '"';
    }
    if (record == joined)
        return;
    std::string_view rest = record;
    if (!fields.empty()) {
        FUZZ_CHECK(rest.starts_with(joined + ","));
        rest.remove_prefix(joined.size() + 1);
        if (rest.empty())
            return;
    }
    FUZZ_CHECK(blank_rest_ends && only_blanks(rest));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t mode = data[0];
    const std::size_t cut = data[1];
    const std::string_view file(reinterpret_cast<const char *>(data) + 2, size - 2);

    GiveUpAt hook((mode >> 4) + 1u);
    SplitOptions options;
    options.blank_rest_ends = (mode & 1) != 0;
    if ((mode & 4) != 0) {
        options.hook = &hook;
        options.hook_polls = (mode & 8) == 0;
    }
    TextFormat format;
    format.line_ends = (mode & 2) != 0 ? LineEnds::LF : LineEnds::CR;

    fuzz::ShortReads short_reads({cut, cut / 3 + 1});
    LineReader reader(FileHandle(fuzz::memory_file(file), true), 16 + cut);
    reader.use_format(format);
    FieldSplitter splitter;
    FieldSplitter one_pass;
    std::vector<Field> fields;
    FieldIndex index;
    std::string_view line;
    while (reader.next_line(line)) {
        hook.reset();
        const std::string first(line);
        const bool whole = !options.blank_rest_ends && one_pass.split_line(first, index);
        // The walk from the line's bit maps, over bytes after it that look
        // like more fields and pairs, agrees with the checked walk.
        if (first.size() <= FieldSplitter::kMappedLine) {
            std::string padded = first;
            while (padded.size() < FieldSplitter::kMappedLine + 1)
                padded += "\",";
            std::string walked, mapped;
            auto into = [](std::string &out) {
                return [&out](std::string_view text, std::size_t raw_end, bool quoted) {
                    out += std::to_string(quoted) + std::to_string(raw_end) + ":" + std::string(text) + "|";
                };
            };
            auto to_walked = into(walked);
            auto to_mapped = into(mapped);
            const bool a = FieldSplitter::walk_line<false>(first, to_walked);
            const bool b = FieldSplitter::walk_mapped_line(std::string_view(padded.data(), first.size()), to_mapped);
            FUZZ_CHECK(a == b && walked == mapped);
        }
        SplitResult r = splitter.split(line, reader, fields, options);
        if (whole)
            FUZZ_CHECK(r == SplitResult::Ok || r == SplitResult::Abandoned);
        switch (r) {
        case SplitResult::Ok:
            FUZZ_CHECK(splitter.record().starts_with(first));
            check_rebuilds(splitter.record(), fields, options.blank_rest_ends);
            if (whole) {
                FUZZ_CHECK(splitter.record() == first && index.size() == fields.size());
                for (std::size_t i = 0; i < fields.size(); ++i)
                    FUZZ_CHECK(index.text(i) == fields[i].text && index.quoted(i) == fields[i].quoted);
            }
            break;
        case SplitResult::OpenQuotedField:
            FUZZ_CHECK(splitter.record().starts_with(first));
            FUZZ_CHECK(reader.at_end());
            break;
        case SplitResult::Abandoned:
            FUZZ_CHECK(options.hook != nullptr && options.hook_polls &&
                       hook.asked() == (mode >> 4) + 1u);
            break;
        }
        if (options.hook != nullptr && options.hook_polls && r == SplitResult::Ok)
            FUZZ_CHECK(hook.passes() == hook.asked());
    }
    FUZZ_CHECK(reader.error().empty());
    return 0;
}
