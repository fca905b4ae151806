// The substituter against the rule it keeps: search the line from its start,
// replace the first occurrence, start again, until none is left; where TO holds
// FROM, each occurrence of the original line is replaced once. The reference
// does exactly that on short lines; both ways of writing a line must agree.
//
// Input: lines; the first is FROM, the second TO, the rest are the text.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/record_writer.h"
#include "fuzz_support.h"
#include "methods/utilities/substitute.h"

using namespace tabrino;

namespace {

// Beyond these the plain search is too slow to run for every input.
constexpr std::size_t kReferenceLine = 256;
constexpr std::size_t kReferenceText = 1024;
constexpr std::uint64_t kReferenceSteps = 64;
// Work allowed per line: the default's fraction of a second would be most of
// the time spent on pairs that keep forming new occurrences. Still well above
// what a line the reference finishes can cost: 64 steps, each over at most
// 1 KiB of text, FROM and TO (inputs stay within libFuzzer's 4 KiB).
constexpr std::uint64_t kBudget = std::uint64_t{1} << 20;

// False when the reference gave up.
bool reference(std::string line, std::string_view from, std::string_view to, std::string &out,
               std::uint64_t &count) {
    count = 0;
    if (from.empty()) {
        out = std::move(line);
        return true;
    }
    if (to.find(from) != std::string_view::npos) {
        out.clear();
        std::size_t at = 0;
        for (std::size_t hit; (hit = line.find(from, at)) != std::string::npos;
             at = hit + from.size()) {
            out.append(line, at, hit - at);
            out.append(to);
            ++count;
        }
        out.append(line, at);
        return true;
    }
    for (std::size_t hit; (hit = line.find(from)) != std::string::npos;) {
        if (++count > kReferenceSteps || line.size() > kReferenceText)
            return false;
        line.replace(hit, from.size(), to);
    }
    out = std::move(line);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    auto lines = fuzz::pieces(std::string_view(reinterpret_cast<const char *>(data), size));
    if (lines.size() < 2)
        return 0;
    const std::string from(lines[0]);
    const std::string to(lines[1]);
    Substituter applying(from, to, kBudget);
    Substituter writing(from, to, kBudget);
    RecordWriter written = RecordWriter::to_memory();
    std::string expected_written;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        bool cut_short = false;
        const std::string result(applying.apply(line, cut_short));
        const std::uint64_t count = applying.replacements();
        std::string want;
        std::uint64_t want_count = 0;
        if (line.size() <= kReferenceLine &&
            reference(std::string(line), from, to, want, want_count)) {
            FUZZ_CHECK(!cut_short);
            FUZZ_CHECK(result == want);
            FUZZ_CHECK(count == want_count);
        }
        bool written_short = false;
        writing.write_line(line, written, written_short);
        FUZZ_CHECK(written_short == cut_short);
        FUZZ_CHECK(writing.replacements() == count);
        expected_written += result;
        expected_written += "\r\n";
    }
    FUZZ_CHECK(written.memory() == expected_written);
    return 0;
}
