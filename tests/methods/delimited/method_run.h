#pragma once

#include <string>
#include <string_view>

#include "core/job.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino::testing {

struct MethodRun {
    JobResult result;
    std::string written;
};

// Runs a method's job through the frame on a source file holding `source` and a
// fresh destination; returns the result and what the destination then holds.
inline MethodRun run_method(ScriptedHost& host, const JobPolicy& policy, JobMethod& method,
                            std::string_view source) {
    TempDir dir;
    std::string src = dir.write("source.txt", source);
    std::string dst = dir.path("destination.txt");
    MethodRun r;
    r.result = run_job(host, {src, dst}, policy, method);
    r.written = read_file(dst);
    return r;
}

} // namespace tabrino::testing
