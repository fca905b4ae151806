#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_writer.h"
#include "core/text_buffer.h"
#include "methods/reformat/picture_format.h"
#include "methods/reformat/reformat_spec.h"

namespace tabrino {

struct Utf8CaseTables;

enum class ValueStatus {
    Ok,
    // A mask named a character position below 1: the value is empty, the message
    // ("Error in " and the value) is shown, and the run goes on.
    MaskError,
    // An error that ends the run; the message describes it.
    Fail,
};

// A value that reads entirely as a decimal number: optional blanks around it, a
// sign, digits with at most one full stop, an exponent. Thousands separators and
// currency signs do not count: a comma left unquoted would split the field.
// is_numeric() reads most values inline and the rest by is_numeric_read().
bool is_numeric_read(std::string_view v);
inline bool is_numeric(std::string_view v) {
    const char* p = v.data();
    const char* const end = p + v.size();
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // A value that starts with a digit has no blanks or sign before it, so its
    // digits and any fraction settle most values in one pass, inline: the end
    // (a number), or anything but an exponent or a trailing blank (a date, a
    // code, a grouped amount). The rest are read in full.
    if (p < end && digit(*p)) {
        do
            ++p;
        while (p < end && digit(*p));
        if (p < end && *p == '.')
            do
                ++p;
            while (p < end && digit(*p));
        if (p == end)
            return true;
        if (*p != 'e' && *p != 'E' && *p != ' ')
            return false;
    }
    return is_numeric_read(v);
}

// A Format cell, parsed once for the whole run. On a UTF-8 run (`utf8`) the case
// formats map code points, and Truncate and mask positions count characters.
class FormatRule {
public:
    FormatRule(std::string_view format, const FormatLocale& locale, bool utf8 = false);

    bool alpha() const { return kind_ == Kind::Alpha; }
    // The value goes out as it is (no format, Alpha or Numeric).
    bool as_is() const { return as_is_; }
    bool numeric() const { return kind_ == Kind::Numeric; }
    // No format at all: the value goes out as it is and is quoted by its entry alone.
    bool none() const { return kind_ == Kind::None; }
    // All Trim, which puts the same bytes on 8-bit and UTF-8 text.
    bool all_trim() const { return kind_ == Kind::AllTrim; }
    // Upper or Lower Case on 8-bit text: the table that maps each byte;
    // nullptr for any other format.
    const char* byte_table() const;
    // An 8-bit format that writes no more than its value's bytes, or a mask's
    // (Proper Case, the trims, Blank, Truncate, a mask), and fails nothing:
    // put() writes it at a pointer with put_room() bytes of room.
    bool puts_bytes() const;
    bool mask() const { return kind_ == Kind::Mask; }
    std::size_t put_room(std::size_t in) const { return kind_ == Kind::Mask ? mask_layout_.size() : in; }
    char* put(std::string_view in, char* to) const;
    // put() for a mask whose layout is at most sixteen bytes and a value that
    // reaches its last position: the layout as one block, which may store up
    // to sixteen bytes at `to`. nullptr for any other mask or value.
    char* put_mask_block(std::string_view in, char* to) const {
        if (in.size() < mask_reach_ || mask_block_.empty())
            return nullptr;
        std::memcpy(to, mask_block_.data(), 16);
        for (const MaskSlot& slot : mask_slots_)
            to[slot.at] = in[slot.from];
        return to + mask_layout_.size();
    }
    // The picture of a picture format, nullptr for any other; and the locale
    // it is applied by.
    const Picture* picture() const { return kind_ == Kind::Picture ? &*picture_ : nullptr; }
    const FormatLocale& locale() const { return *locale_; }
    // Appends the formatted `in` to out, which `in` must not point into. `number`
    // tells whether the result counts as a number whatever it looks like (made by
    // Decimalize); `message` receives the text of a MaskError or Fail.
    ValueStatus append(std::string_view in, TextBuffer& out, bool& number,
                       std::string& message) const {
        // Rows that take a field as it is are the common case, kept inline.
        if (as_is()) {
            number = false;
            out.append(in);
            return ValueStatus::Ok;
        }
        // A picture goes straight to its formatter, past the other formats'
        // larger frame.
        if (kind_ == Kind::Picture) {
            number = false;
            picture_->format(in, *locale_, out);
            return ValueStatus::Ok;
        }
        return append_formatted(in, out, number, message);
    }

private:
    enum class Kind {
        None, Upper, Lower, Proper, LeftTrim, RightTrim, AllTrim, Alpha, Numeric,
        Blank, Truncate, Decimalize, Mask, Picture,
    };
    ValueStatus append_formatted(std::string_view in, TextBuffer& out, bool& number,
                                 std::string& message) const;
    ValueStatus append_utf8(std::string_view in, TextBuffer& out, std::string& message) const;
    struct MaskPiece {
        std::size_t position; // 1-based character of the value; 0 for a literal
        // Offsets into format_: views would not survive moving the rule.
        std::size_t begin;
        std::size_t size;
    };

    Kind kind_ = Kind::None;
    // None, Alpha or Numeric: asked for every value, so decided once.
    bool as_is_ = true;
    std::string format_;
    std::size_t length_ = 0;
    std::string error_;          // Truncate without a whole length
    std::vector<MaskPiece> mask_;
    bool mask_error_ = false;
    // The 8-bit mask laid out once for a value that reaches its last position
    // (the usual case): its literals in place, and where each position's byte
    // goes. A shorter value drops bytes and takes the pieces one by one. Its
    // size is the most an 8-bit mask writes.
    struct MaskSlot {
        std::size_t at;   // in the output
        std::size_t from; // in the value
    };
    std::string mask_layout_;
    std::vector<MaskSlot> mask_slots_;
    std::size_t mask_reach_ = 0;
    // The layout in a block of sixteen bytes; empty when it is longer.
    std::string mask_block_;
    std::optional<Picture> picture_;
    const FormatLocale* locale_ = nullptr;
    // A format that counts or case-maps characters, on a UTF-8 run: chosen once,
    // beside the 8-bit formats, which stay as they are.
    bool utf8_ = false;
    // The letter pairs of a UTF-8 case format, looked up once per rule.
    const Utf8CaseTables* utf8_case_ = nullptr;
};

// One spec row prepared for a run with a record capacity: the source
// field it takes, its text split at merge references, its format. Errors in the
// row are found here and reported when a record first needs the row.
class RowRule {
public:
    RowRule(const SpecRow& row, std::size_t position, std::size_t capacity,
            const FormatLocale& locale, bool utf8 = false);
    RowRule(const RowRule&) = delete;
    RowRule& operator=(const RowRule&) = delete;
    RowRule(RowRule&&) = default;

    // A row whose three cells are empty yields no field.
    bool yields_field() const { return yields_; }
    std::size_t position() const { return position_; }
    const FormatRule& format() const { return format_; }
    // The value is the format of the field at source() alone: no merged text,
    // no error in the row.
    bool formats_one_field() const { return !general_; }
    std::size_t source() const { return source_; }
    // Merged text that no format changes (none, Alpha or Numeric).
    bool merges_as_is() const { return use_text_ && error_.empty() && format_.as_is(); }
    // That text written straight at o: its end, or nullptr when it would
    // reach past limit. It may store up to RecordWriter::kStoreSlack bytes
    // past limit: the fields are moved sixteen bytes at a time. The record is
    // padded past the fields the text names (LineRecord::padded()).
    char* write_merged(const LineRecord& record, char* o, const char* limit) const {
        for (const TextPiece& p : pieces_) {
            if (p.field == std::string::npos) {
                if (static_cast<std::size_t>(limit - o) < p.size)
                    return nullptr;
                // Most literals are a few bytes: one sixteen-byte move.
                if (p.size <= 16)
                    std::memcpy(o, text_blocks_.data() + p.begin, 16);
                else
                    std::memcpy(o, text_.data() + p.begin, p.size);
                o += p.size;
                continue;
            }
            const std::string_view field = record.at(p.field);
            if (static_cast<std::size_t>(limit - o) < field.size())
                return nullptr;
            o = RecordWriter::copy_blocks(o, field.data(), field.size(), record.readable());
        }
        return o;
    }
    // The row takes the field at its own position as it is, as a sampled row does.
    bool plain() const {
        return yields_ && error_.empty() && !use_text_ && format_.none() && source_ == position_;
    }

    // The destination value of this row for a record, appended to out so that a
    // run can build a whole record in one buffer without a copy per field.
    template <class Record>
    ValueStatus append_value(const Record& record, TextBuffer& out, bool& number,
                             std::string& message) const {
        if (!general_) {
            ValueStatus s = format_.append(record.value(source_), out, number, message);
            if (s == ValueStatus::Fail)
                name_row(message);
            return s;
        }
        return append_value_general(record, out, number, message);
    }

private:
    // Rows with merged text, or with an error found when the row was prepared.
    // For a SourceRecord and a LineRecord.
    template <class Record>
    ValueStatus append_value_general(const Record& record, TextBuffer& out, bool& number,
                                    std::string& message) const;
    void name_row(std::string& message) const;

    struct TextPiece {
        std::size_t field; // index of the merged field, or npos for literal text
        std::size_t begin; // literal text as offsets into text_
        std::size_t size;
    };

    bool yields_ = false;
    std::size_t position_ = 0;
    std::size_t source_ = 0;
    std::string text_;
    // text_ followed by sixteen bytes, so that a literal piece of up to
    // sixteen bytes moves as one block.
    std::string text_blocks_;
    bool use_text_ = false;
    std::vector<TextPiece> pieces_;
    std::string error_;
    // Merged text or an error: the value takes append_value_general().
    bool general_ = false;
    FormatRule format_;
    // The merged text of the current record, reused from record to record.
    mutable TextBuffer merged_;
};

// How one destination field is written.
enum class Quoting { Quoted, Unquoted, NotNumeric };

// Whether a row's value must be looked at to decide its quoting: only for an
// unquoted entry or a Numeric row, and never for "Alpha", which is always quoted.
// Otherwise the value is quoted whatever it became.
inline bool quoting_reads_value(const FormatRule& format, bool entry_unquoted) {
    return !format.alpha() && (entry_unquoted || format.numeric());
}

// The row's own position decides: the source entry at the row's index, not the
// one its lineup names. "Alpha" is always quoted; "Numeric" must be a number.
// `number` is what building the value said of it.
inline Quoting decide_quoting(const FormatRule& format, bool entry_unquoted,
                              std::string_view text, bool number) {
    if (!quoting_reads_value(format, entry_unquoted))
        return Quoting::Quoted;
    bool numeric = number || is_numeric(text);
    if (entry_unquoted)
        return numeric ? Quoting::Unquoted : Quoting::Quoted;
    return numeric ? Quoting::Unquoted : Quoting::NotNumeric;
}

} // namespace tabrino
