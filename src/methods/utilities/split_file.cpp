#include "methods/utilities/split_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/case_table.h"
#include "core/numbers.h"

namespace tabrino {

namespace {
// A record longer than this is copied in pieces, so a huge length never makes
// the reader hold the whole record.
constexpr std::size_t kPiece = 64 * 1024;
} // namespace

std::uint64_t record_length(std::string_view text) {
    double n = leading_number(text);
    if (!(n >= 1))
        return 0;
    // Far past the record limit, which refuses it; never wrapped.
    if (n >= 9.0e18)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(std::floor(n));
}

bool SplitFileJob::check(JobHost& host) {
    if (is_blank(text_)) {
        host.ask(notice(text::kSpecifyRecordLength));
        host.focus(Box::Third);
        return false;
    }
    length_ = record_length(text_);
    if (length_ == 0) {
        host.ask(notice(text::kRecordLengthTooSmall));
        host.focus(Box::Third);
        return false;
    }
    // A record is written whole, so it must fit in memory: past the line limit
    // no run could hold it. Characters of UTF-8 text are counted alike.
    if (length_ > max_line_bytes()) {
        host.ask(notice(beyond_record_limit("The record length")));
        host.focus(Box::Third);
        return false;
    }
    return true;
}

Step SplitFileJob::convert(JobContext& ctx) {
    if (chars_)
        return convert_chars(ctx);
    if (length_ <= kPiece) {
        // The usual record: one view of the reader's buffer, written with its
        // line end in one go.
        std::string_view piece;
        if (ctx.source.next_bytes(static_cast<std::size_t>(length_), piece)) {
            char* o = ctx.destination.reserve(piece.size() + 2);
            std::memcpy(o, piece.data(), piece.size());
            o[piece.size()] = '\r';
            o[piece.size() + 1] = '\n';
            ctx.destination.commit(piece.size() + 2);
        } else {
            ctx.destination.end_record();
        }
        return Step::Counted;
    }
    std::uint64_t left = length_;
    std::string_view piece;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece));
        if (!ctx.source.next_bytes(want, piece))
            break;
        ctx.destination.write(piece);
        left -= piece.size();
        if (piece.size() < want)
            break; // the short last record
        // A long record can be stopped in the middle; it is then not written.
        if (Step step; left > 0 && ctx.long_record_ends(step))
            return step;
    }
    ctx.destination.end_record();
    return Step::Counted;
}

Step SplitFileJob::convert_chars(JobContext& ctx) {
    // The reader hands out whole characters; a long record comes in pieces. A
    // piece short of its characters means the source has ended.
    std::uint64_t left = length_;
    std::string_view piece;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece));
        if (!ctx.source.next_chars(want, piece))
            break;
        ctx.destination.write(piece);
        left -= want;
        if (Step step; left > 0 && ctx.long_record_ends(step))
            return step;
    }
    ctx.destination.end_record();
    return Step::Counted;
}

RecordRun SplitFileJob::convert_run(JobContext& ctx, const RunStart& start) {
    if (chars_ || length_ > kPiece)
        return convert_run_of(*this, ctx, start);
    // The whole records lying in the source's buffer, in passes: a record of
    // n bytes takes n + 2, at most three bytes for each (a record of one
    // byte). What is left, and the short last record, go to the frame.
    const auto n = static_cast<std::size_t>(length_);
    return convert_in_passes(
        ctx, start, n == 1 ? 3 : 2, 0,
        [n](std::string_view bytes, std::size_t limit, char* o) {
            Pass pass;
            pass.records = limit / n;
            pass.bytes = static_cast<std::size_t>(pass.records) * n;
            const char* p = bytes.data();
            const char* const end = p + bytes.size();
            for (std::uint64_t r = 0; r < pass.records; ++r, p += n) {
                // Short records in sixteen-byte blocks, longer ones by the library.
                if (n <= 64) {
                    o = RecordWriter::copy_blocks(o, p, n, end);
                } else {
                    std::memcpy(o, p, n);
                    o += n;
                }
                o[0] = '\r';
                o[1] = '\n';
                o += 2;
            }
            pass.end = o;
            return pass;
        },
        PassOf::Bytes);
}

} // namespace tabrino
