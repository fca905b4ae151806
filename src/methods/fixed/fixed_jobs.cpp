#include "methods/fixed/fixed_jobs.h"

#include <algorithm>

#include "core/case_table.h"

namespace tabrino {

namespace {

// The characters of the line from 1-based `start`, at most `length` of them;
// nothing when the line ends before start.
std::string_view cut(std::string_view line, std::size_t start, std::size_t length) {
    if (start > line.size())
        return {};
    return line.substr(start - 1, length);
}

// Writes n fill characters without building them per record.
void write_fill(RecordWriter& out, char c, std::size_t n) {
    static constexpr std::size_t kChunk = 256;
    static const std::string spaces(kChunk, ' ');
    static const std::string zeros(kChunk, '0');
    const std::string& block = c == ' ' ? spaces : zeros;
    while (n > 0) {
        std::size_t k = std::min(n, kChunk);
        out.write(std::string_view(block.data(), k));
        n -= k;
    }
}

// The value padded to d more characters by the flag.
void write_placed(RecordWriter& out, std::string_view value, std::size_t d, Fill fill) {
    switch (fill) {
    case Fill::Left:
        out.write(value);
        write_fill(out, ' ', d);
        break;
    case Fill::Right:
        write_fill(out, ' ', d);
        out.write(value);
        break;
    case Fill::Zero:
        write_fill(out, '0', d);
        out.write(value);
        break;
    }
}

} // namespace

void write_fixed_as_comma(std::string_view line, const FieldTable& table, RecordWriter& out) {
    bool first = true;
    for (const SpecField& f : table.fields) {
        if (!first)
            out.put(',');
        first = false;
        std::string_view value = trim_spaces(cut(line, f.start, f.length));
        if (f.numeric) {
            out.write(value);
        } else {
            out.put('"');
            out.write(value);
            out.put('"');
        }
    }
    out.end_record();
}

void write_restructured(std::string_view line, const FieldTable& table, RecordWriter& out) {
    for (const SpecField& f : table.fields) {
        std::string_view value = trim_spaces(cut(line, f.start, f.length));
        std::size_t d = f.width > value.size() ? f.width - value.size() : 0;
        write_placed(out, value, d, f.fill);
    }
    out.end_record();
}

bool write_comma_as_fixed(const std::vector<Field>& fields, const FieldTable& table,
                          RecordWriter& out) {
    // Every position is checked first so that a refused record leaves no trace.
    for (std::size_t p = 1; p <= fields.size(); ++p)
        if (table.at_position(p) == nullptr)
            return false;
    for (std::size_t p = 1; p <= fields.size(); ++p) {
        const SpecField& f = *table.at_position(p);
        std::string_view value = fields[p - 1].text;
        if (value.size() > f.width)
            value = value.substr(0, f.width);
        write_placed(out, value, f.width - value.size(), f.fill);
    }
    out.end_record();
    return true;
}

bool SpecJob::check(JobHost& host) {
    std::string message = read_spec(spec_path_, layout_, table_);
    if (message.empty())
        return true;
    host.ask(notice(message));
    return false;
}

Step FixedToCommaJob::convert(JobContext& ctx) {
    std::string_view line;
    if (!ctx.source.next_line(line))
        return Step::End;
    write_fixed_as_comma(line, table_, ctx.destination);
    return Step::Counted;
}

Step RestructureJob::convert(JobContext& ctx) {
    std::string_view line;
    if (!ctx.source.next_line(line))
        return Step::End;
    write_restructured(line, table_, ctx.destination);
    return Step::Counted;
}

Step CommaToFixedJob::convert(JobContext& ctx) {
    std::string_view line;
    if (!ctx.source.next_line(line))
        return Step::End;
    if (ctx.splitter.split(line, ctx.source, ctx.fields) != SplitResult::Ok)
        return ctx.fail(std::string(text::kOpenQuotedField));
    if (!write_comma_as_fixed(ctx.fields, table_, ctx.destination))
        return ctx.fail(std::string(text::kIncompatibleFieldCount));
    return Step::Counted;
}

namespace {

// The converters check no names as text; one file under two names is still
// refused, before any question, since appending a file to itself never ends.
JobPolicy converter_policy() {
    JobPolicy p;
    p.names = NameChecks::SameFileOnly;
    p.method_checks = MethodChecksAt::AfterDestinationPolicy;
    return p;
}

} // namespace

JobPolicy fixed_to_comma_policy() { return converter_policy(); }

JobPolicy restructure_policy() { return converter_policy(); }

JobPolicy comma_to_fixed_policy() {
    JobPolicy p = converter_policy();
    p.open = OpenOrder::DestinationFirst;
    p.destination_open_failed = notice(text::kInvalidDestinationBare);
    p.source_open_failed = notice(text::kInvalidSourceBare);
    p.busy = BusyAt::BeforeLoop;
    p.first_failure_ends = true;
    return p;
}

} // namespace tabrino
