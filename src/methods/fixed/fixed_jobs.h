#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/job.h"
#include "methods/fixed/fixed_spec.h"

namespace tabrino {

namespace text {
inline constexpr std::string_view kIncompatibleFieldCount = "Incompatible field count.";
// This window's open failures carry no full stop.
inline constexpr std::string_view kInvalidDestinationBare = "Invalid Destination File";
inline constexpr std::string_view kInvalidSourceBare = "Invalid Source File";
} // namespace text

// One source line as comma-delimited values: each definition cuts its
// characters, spaces are trimmed, kind "C" is quoted; then CR LF.
void write_fixed_as_comma(std::string_view line, const FieldTable& table, RecordWriter& out);

// One source line in a new fixed-width layout: each definition cuts and trims
// its characters and places them in their width, never cutting a longer value.
void write_restructured(std::string_view line, const FieldTable& table, RecordWriter& out);

// A split comma-delimited record: its fields are views into `text`, the buffer
// they were split from (FieldSplitter::record()). The kernels read whole blocks up
// to the end of `text`; a field that is not inside it is copied byte by byte.
struct SplitRecord {
    std::string_view text;
    const std::vector<Field>& fields;
};

// One split comma-delimited record as fixed-width text: each field fitted into
// the width of its position, cut when longer. Writes nothing and returns false
// when a field has no definition at its position.
bool write_comma_as_fixed(const SplitRecord& record, const FieldTable& table, RecordWriter& out);

// The same for a record that ends on its line and fits the table: written
// without splitting it first. Anything else (a quoted field continuing on the
// next line, a field without a definition, an enormous width) writes nothing and
// returns false, leaving the record to the splitter and write_comma_as_fixed.
bool write_comma_line_as_fixed(std::string_view line, const FieldTable& table,
                               RecordWriter& out);

// The same four for UTF-8 text: positions, lengths and widths count characters
// (an invalid byte is one), a value is never cut inside a character, and padding
// fills the width in characters. Lines and values without a byte above 0x7F take
// the byte versions.
void write_fixed_as_comma_utf8(std::string_view line, const FieldTable& table, RecordWriter& out);
void write_restructured_utf8(std::string_view line, const FieldTable& table, RecordWriter& out);
bool write_comma_as_fixed_utf8(const SplitRecord& record, const FieldTable& table,
                               RecordWriter& out);
bool write_comma_line_as_fixed_utf8(std::string_view line, const FieldTable& table,
                                    RecordWriter& out);

// A table's cuts made ready for the lines that hold every one of them whole:
// when each cut is 32 bytes or less, such a line is converted by bytes with
// no bound check per field (see the converters' passes).
struct WholeCuts {
    struct Cut {
        std::uint32_t at;   // start - 1
        std::uint32_t keep; // a bit for each byte of the cut
        std::uint32_t width;
        Fill fill;
        std::uint8_t quoted; // 1 for a text field, 0 for a numeric one
    };
    std::vector<Cut> cuts;
    bool usable = false;
    std::size_t line_size = 0; // lines at least this long hold every cut
    std::size_t reach = 0;     // bytes read from a line's start: 64 past each cut's start
    std::size_t comma_room = 0;       // most bytes of a comma-delimited record, slack included
    std::size_t restructured_room = 0; // the same for a restructured one
};
WholeCuts whole_cuts(const FieldTable& table);

// The comma-to-fixed table's places up to its first undefined position, for
// lines of bytes: a value and its padding of up to 32 bytes each are stored
// as whole blocks.
struct FixedPlaces {
    struct Place {
        std::uint32_t width;
        Fill fill;
    };
    std::vector<Place> places;
    bool usable = false;
    bool narrow = true;   // every width is 32 or less
    std::size_t room = 0; // most bytes of a record, slack included
};
FixedPlaces fixed_places(const FieldTable& table);

// The converters read their spec file as their method check.
class SpecJob : public LineMethod {
public:
    SpecJob(std::string spec_path, SpecLayout layout)
        : spec_path_(std::move(spec_path)), layout_(layout) {}
    // UTF-8 and UTF-16 sources count characters; Western ones bytes.
    void use_text(const TextFormat& text) override { utf8_ = text.utf8(); }
    bool check(JobHost& host) override;
    const FieldTable& table() const { return table_; }

protected:
    ~SpecJob() = default;
    FieldTable table_;
    WholeCuts cuts_;
    FixedPlaces places_;
    bool utf8_ = false;

private:
    std::string spec_path_;
    SpecLayout layout_;
};

class FixedToCommaJob final : public SpecJob {
public:
    explicit FixedToCommaJob(std::string spec_path)
        : SpecJob(std::move(spec_path), SpecLayout::FixedToComma) {}
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
};

class CommaToFixedJob final : public SpecJob {
public:
    explicit CommaToFixedJob(std::string spec_path)
        : SpecJob(std::move(spec_path), SpecLayout::CommaToFixed) {}
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
};

class RestructureJob final : public SpecJob {
public:
    explicit RestructureJob(std::string spec_path)
        : SpecJob(std::move(spec_path), SpecLayout::Restructuring) {}
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;
};

JobPolicy fixed_to_comma_policy();
JobPolicy comma_to_fixed_policy();
JobPolicy restructure_policy();

} // namespace tabrino
