#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/job.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

// For the methods whose command-line runs convert many lines in one pass: a
// source of random lines, and the same job run by a window's host and by one
// that takes no call per record.

namespace tabrino::testing {

// Random lines of at least `size` bytes in all, of bytes from `alphabet`, ended
// by CR LF, CR or LF; empty ones among them, and about one in `long_every` of
// `long_size` bytes (longer than a pass).
inline std::string random_lines(std::mt19937& rng, std::size_t size, std::string_view alphabet,
                                std::size_t long_every = 3000, std::size_t long_size = 150'000) {
    const char* const ends[] = {"\r\n", "\r", "\n", "\r\n"};
    std::string text;
    while (text.size() < size) {
        std::size_t n = rng() % 5 == 0 ? 0 : rng() % 80;
        if (rng() % long_every == 0)
            n = long_size;
        for (std::size_t j = 0; j < n; ++j)
            text += alphabet[rng() % alphabet.size()];
        text += ends[rng() % 4];
    }
    return text;
}

struct BothWays {
    JobResult result[2];
    std::string written[2];
    std::optional<std::uint64_t> count[2];
};

// Runs `run` on a source holding `text` twice, into a fresh destination each
// time: [0] by a window's host, [1] by one that takes no call per record.
inline BothWays run_both_ways(const std::function<JobResult(JobHost&, const JobFiles&)>& run,
                              const std::string& text, TextChoice choice = {}) {
    BothWays r;
    TempDir dir;
    const std::string src = dir.write("src.txt", text);
    for (int runs = 0; runs < 2; ++runs) {
        ScriptedHost host;
        host.accept_unscripted = true;
        if (runs)
            host.calls = {false, false, false, false};
        const JobFiles files{src, dir.path("dst" + std::to_string(runs) + ".txt"), false, choice};
        r.result[runs] = run(host, files);
        r.written[runs] = read_file(files.destination);
        r.count[runs] = host.count;
    }
    return r;
}

// Whether the run without calls per record ended as the window's, with the
// same count and the same bytes written.
inline ::testing::AssertionResult same_both_ways(const BothWays& r) {
    if (r.result[1].outcome != r.result[0].outcome)
        return ::testing::AssertionFailure() << "the runs ended differently";
    if (r.count[1] != r.count[0])
        return ::testing::AssertionFailure() << "counted " << r.count[1].value_or(0) << ", not "
                                             << r.count[0].value_or(0);
    if (r.written[1] != r.written[0])
        return ::testing::AssertionFailure() << "wrote " << r.written[1].size() << " bytes, not "
                                             << r.written[0].size();
    return ::testing::AssertionSuccess();
}

} // namespace tabrino::testing
