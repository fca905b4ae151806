#pragma once

#include <string>

#include "core/job.h"

namespace tabrino {

// The append question of the vertical listing, titled with the destination.
Message vertical_append_question(const std::string& destination);

// Writes one record as a block: each kept field on a line of its own, then an
// empty line. With compress, empty fields are left out (a field of blanks is
// kept); a record that keeps no field writes nothing.
void write_vertical_block(const FieldIndex& fields, bool compress, RecordWriter& out);

// Verticalform: comma-delimited records to a vertical listing. Each line is
// trimmed of blanks before it is split; a rest of blanks ends the record. The
// stop poll runs before every splitting pass and a yield follows each pass
// (for the command line, once for a line that holds its record).
class VerticalListingJob final : public LineMethod {
public:
    explicit VerticalListingJob(bool compress) : compress_(compress) {}
    Step convert_line(std::string_view line, JobContext& ctx) override;
    RecordRun convert_run(JobContext& ctx, const RunStart& start) override;

private:
    bool compress_;
    FieldIndex fields_;
};

// One message for an empty box, no same-name check beyond one file under two
// names, the destination opened first with its own question, no counter, and a
// run that reports even the failures of a run that reached the end.
JobPolicy vertical_listing_policy();

} // namespace tabrino
