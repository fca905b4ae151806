#pragma once

#include "core/job.h"

namespace tabrino {

// The frame as the split, substitution and wrap windows run it: their own
// wording of the name checks with their own checks before the same-name check,
// a non-empty destination refused, open failures told by the final report,
// the wait pointer once, and the first failure ends the run.
inline JobPolicy utility_policy() {
    JobPolicy p;
    p.names = NameChecks::Utility;
    p.method_checks = MethodChecksAt::AfterEmptyChecks;
    p.destination = DestinationPolicy::RefuseNonEmpty;
    p.source_open_failed.reset();
    p.destination_open_failed.reset();
    p.busy = BusyAt::BeforeLoop;
    p.first_failure_ends = true;
    p.report_icon = Icon::None;
    return p;
}

} // namespace tabrino
