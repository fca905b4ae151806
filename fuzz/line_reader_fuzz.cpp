// The line reader, read through a file whose reads come in random short pieces
// and through memory, against a plain model of the same reads: lines by CR or
// LF, raw bytes, UTF-8 characters, the end.
//
// Lines are also taken where they lie whole in the buffer.
//
// Input, parsed by FuzzedDataProvider from its end: how the text is decided
// (detected under a choice, or a given format), the reader's buffer size, the
// sizes reads are cut to, a script of reads; the rest of the front is the file.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/line_reader.h"
#include "core/text_format.h"
#include "fuzz_support.h"

using namespace tabrino;

namespace {

// What the reads must give: the text after the mark (UTF-16 as UTF-8), walked
// by the reader's rules.
struct Model {
    std::string text;
    std::size_t pos = 0;
    std::size_t mark = 0;
    bool lf = false;
    // A CR ended the last line, so an LF right after it is skipped by the next
    // line read (or by asking for the end), and is data for a byte read.
    bool skip_lf = false;

    Model(std::string_view file, const TextFormat &f)
        : mark(f.bom_size()), lf(f.line_ends == LineEnds::LF) {
        std::string_view rest = file.substr(std::min(mark, file.size()));
        if (f.utf16()) {
            Utf16Decoder d(f.encoding == Encoding::Utf16BE);
            d.decode(rest, text);
            d.finish(text);
        } else {
            text.assign(rest);
        }
    }

    bool at_end() {
        if (skip_lf && pos < text.size()) {
            if (text[pos] == '\n')
                ++pos;
            skip_lf = false;
        }
        return pos >= text.size();
    }
    bool next_line(std::string_view &line, std::string_view &end) {
        if (at_end())
            return false;
        std::string_view rest = std::string_view(text).substr(pos);
        std::size_t at = rest.find(lf ? '\n' : '\r');
        if (at == std::string_view::npos) {
            line = rest;
            end = lf ? std::string_view() : std::string_view("\r\n");
            pos = text.size();
            return true;
        }
        if (lf) {
            bool crlf = at > 0 && rest[at - 1] == '\r';
            line = rest.substr(0, at - (crlf ? 1 : 0));
            end = crlf ? "\r\n" : "\n";
        } else {
            line = rest.substr(0, at);
            end = "\r\n";
            skip_lf = true;
        }
        pos += at + 1;
        return true;
    }
    bool next_bytes(std::size_t n, std::string_view &bytes) {
        skip_lf = false;
        if (pos >= text.size())
            return false;
        bytes = std::string_view(text).substr(pos, n);
        pos += bytes.size();
        return true;
    }
    bool next_chars(std::size_t n, std::string_view &bytes) {
        skip_lf = false;
        if (pos >= text.size())
            return false;
        std::string_view rest = std::string_view(text).substr(pos);
        bytes = rest.substr(0, utf8_prefix(rest, n));
        pos += bytes.size();
        return true;
    }
};

// One script step on a reader, compared with the model's answer.
void step(std::uint8_t op, LineReader &r, Model &m, const TextFormat &f) {
    const std::size_t n = op >> 2;
    std::string_view got, want, want_end;
    switch (op & 3) {
    case 0: {
        bool more = m.next_line(want, want_end);
        FUZZ_CHECK(r.next_line(got) == more);
        if (more) {
            FUZZ_CHECK(got == want);
            FUZZ_CHECK(r.line_end() == want_end);
        }
        break;
    }
    case 1: {
        bool more = m.next_bytes(n, want);
        FUZZ_CHECK(r.next_bytes(n, got) == more);
        FUZZ_CHECK(!more || got == want);
        break;
    }
    case 2: {
        bool more = m.next_chars(n, want);
        FUZZ_CHECK(r.next_chars(n, got) == more);
        FUZZ_CHECK(!more || got == want);
        break;
    }
    default:
        if (n % 2 == 0) {
            FUZZ_CHECK(r.at_end() == m.at_end());
            break;
        }
        // A line taken from the buffer is the next line; none leaves the reader
        // where it was.
        if (const std::uint64_t before = r.position(); r.next_buffered_line(got)) {
            FUZZ_CHECK(m.next_line(want, want_end));
            FUZZ_CHECK(got == want);
            FUZZ_CHECK(r.line_end() == want_end);
        } else {
            FUZZ_CHECK(r.position() == before);
        }
        break;
    }
    // UTF-16 counts the file's bytes, which the model does not walk.
    if (!f.utf16())
        FUZZ_CHECK(r.position() == m.mark + m.pos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool detect = in.ConsumeBool();
    TextChoice choice{static_cast<EncodingChoice>(in.ConsumeIntegralInRange(0, 2)),
                      static_cast<LineEndsChoice>(in.ConsumeIntegralInRange(0, 2))};
    TextFormat given{static_cast<Encoding>(in.ConsumeIntegralInRange(0, 3)),
                     static_cast<LineEnds>(in.ConsumeIntegralInRange(0, 1)), in.ConsumeBool()};
    const auto buffer = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    std::vector<std::size_t> cuts(in.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (auto &c : cuts)
        c = in.ConsumeIntegralInRange<std::size_t>(0, 70);
    std::vector<std::uint8_t> script(in.ConsumeIntegralInRange<std::size_t>(1, 12));
    for (auto &op : script)
        op = in.ConsumeIntegral<std::uint8_t>();
    // Kept within what detection looks at, so both readers see the same start.
    const std::string file = in.ConsumeBytesAsString(kDetectionBytes - 1);

    fuzz::ShortReads short_reads(cuts);
    LineReader from_file(FileHandle(fuzz::memory_file(file), true), buffer);
    LineReader from_memory = LineReader::from_text(file);
    TextFormat f = given;
    if (detect) {
        f = detect_text(file, choice);
        FUZZ_CHECK(from_file.detect(choice) == f);
        FUZZ_CHECK(from_memory.detect(choice) == f);
    } else {
        from_file.use_format(f);
        from_memory.use_format(f);
    }

    Model file_model(file, f);
    Model memory_model = file_model;
    // Every read takes at least a byte or reports the end, except for zero
    // counts: the bound only stops a script of those.
    const std::size_t bound = 4 * file.size() + 64;
    for (std::size_t i = 0; i < bound; ++i) {
        std::uint8_t op = script[i % script.size()];
        step(op, from_file, file_model, f);
        step(op, from_memory, memory_model, f);
        if (file_model.pos >= file_model.text.size() && i >= script.size())
            break;
    }
    FUZZ_CHECK(from_file.error().empty());
    return 0;
}
