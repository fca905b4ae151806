#include "methods/reformat/reformat_rules.h"

#include <charconv>
#include <cmath>
#include <utf8proc.h>

#include "core/case_table.h"
#include "core/numbers.h"
#include "core/text_format.h"

namespace tabrino {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const CaseTable& kCase = case_table();

// Proper Case starts a word after any character below this code: the controls,
// the space and the punctuation marks from '!' to '/'.
constexpr unsigned char kWordBreakBelow = 48;

char up(char c) { return kCase.upper[static_cast<unsigned char>(c)]; }
char low(char c) { return kCase.lower[static_cast<unsigned char>(c)]; }

// Letter case of UTF-8 text: simple one-to-one pairs only. A mapping is taken
// when it maps back (so Upper then Lower gives the text back): the dotless i
// stays, as does the final sigma, which would fall together with the sigma.
// Unicode gives the sharp s no simple upper case; utf8proc's capital sharp s is
// not taken either.
char32_t upper_code(char32_t c) {
    if (c == 0xDF)
        return c;
    const auto u = utf8proc_toupper(static_cast<utf8proc_int32_t>(c));
    return u != static_cast<utf8proc_int32_t>(c) && utf8proc_tolower(u) == static_cast<utf8proc_int32_t>(c)
               ? static_cast<char32_t>(u)
               : c;
}

char32_t lower_code(char32_t c) {
    const auto l = utf8proc_tolower(static_cast<utf8proc_int32_t>(c));
    return l != static_cast<utf8proc_int32_t>(c) && utf8proc_toupper(l) == static_cast<utf8proc_int32_t>(c)
               ? static_cast<char32_t>(l)
               : c;
}

} // namespace

// The pairs of the two-byte range (Latin, Greek, Cyrillic, Hebrew, Arabic...)
// looked up once, so most letters cost one load.
struct Utf8CaseTables {
    static constexpr char32_t kSize = 0x800;
    char32_t upper[kSize];
    char32_t lower[kSize];
    Utf8CaseTables() {
        for (char32_t c = 0; c < kSize; ++c) {
            upper[c] = upper_code(c);
            lower[c] = lower_code(c);
        }
    }
};

namespace {

// Built when a UTF-8 run first needs them, so no other run pays for them.
const Utf8CaseTables& utf8_case() {
    static const Utf8CaseTables tables;
    return tables;
}

char32_t decode_utf8(const unsigned char* u, std::size_t n) {
    switch (n) {
    case 2: return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
    case 3: return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
    default: return ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
    }
}

char* encode_utf8(char32_t c, char* to) {
    if (c < 0x80) {
        *to++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *to++ = static_cast<char>(0xC0 | (c >> 6));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *to++ = static_cast<char>(0xE0 | (c >> 12));
        *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *to++ = static_cast<char>(0xF0 | (c >> 18));
        *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return to;
}

enum class CaseMode { Upper, Lower, Proper };

// Upper, Lower or Proper Case on UTF-8 text. ASCII goes through the code page's
// table as on 8-bit runs (a byte at a time: on text with a letter beyond ASCII
// every few words, skipping ASCII eight bytes at a time mispredicts more than it
// saves); bytes that are not part of a sequence pass unchanged.
template <CaseMode mode>
void append_case_utf8(std::string_view in, TextBuffer& out, const Utf8CaseTables& tables) {
    // A mapped letter takes at most twice the bytes of its sequence (two to three).
    char* to = out.room(in.size() * 2);
    const char* p = in.data();
    const char* const end = p + in.size();
    const char* const ascii_table = mode == CaseMode::Lower ? kCase.lower : kCase.upper;
    // Proper Case: a character after one below 48 starts a word. The last byte
    // of a sequence (or a stray byte) is 0x80 or above, so the byte before tells.
    bool starts_word = true;
    auto ascii = [&](unsigned char b) {
        if constexpr (mode == CaseMode::Proper) {
            *to++ = starts_word ? kCase.upper[b] : kCase.lower[b];
            starts_word = b < kWordBreakBelow;
        } else {
            *to++ = ascii_table[b];
        }
    };
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            ascii(b);
            ++p;
            continue;
        }
        const bool up = mode == CaseMode::Upper || (mode == CaseMode::Proper && starts_word);
        starts_word = false;
        std::size_t n;
        char32_t c;
        const auto next = p + 1 < end ? static_cast<unsigned char>(p[1]) : 0u;
        if (b >= 0xC2 && b < 0xE0 && (next & 0xC0) == 0x80) {
            // Two bytes, the common case: Latin, Greek, Cyrillic letters.
            n = 2;
            c = ((b & 0x1Fu) << 6) | (next & 0x3Fu);
        } else {
            n = utf8_sequence(p, end);
            if (n == 0) {
                *to++ = *p++;
                continue;
            }
            c = decode_utf8(reinterpret_cast<const unsigned char*>(p), n);
        }
        const char32_t m = c < Utf8CaseTables::kSize ? (up ? tables.upper[c] : tables.lower[c])
                                                     : (up ? upper_code(c) : lower_code(c));
        if (m == c) {
            copy_bytes(to, p, n);
            to += n;
        } else {
            to = encode_utf8(m, to);
        }
        p += n;
    }
    out.set_end(to);
}

// A field or character number as a whole number: a fraction is dropped. Numbers
// too large for any record are kept large rather than wrapped.
double whole(double v) { return std::trunc(v); }

std::size_t to_index(double v) {
    return v >= 1e15 ? static_cast<std::size_t>(1e15) : static_cast<std::size_t>(v);
}

// The characters of a lineup before its first space must form a plain number.
bool reads_as_number(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i]))
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string capacity_text(std::size_t capacity) {
    return capacity == 1 ? std::string("field 1 only") : "fields 1 to " + std::to_string(capacity);
}

// The text that follows "Truncate=" must be a whole, non-negative number.
enum class Length { Whole, NotWhole, TooLarge };
Length whole_length(std::string_view s, std::size_t& n) {
    std::string_view t = trim_spaces(s);
    if (t.empty() || !is_digit(t.front()))
        return Length::NotWhole;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (end != t.data() + t.size())
        return Length::NotWhole;
    if (ec == std::errc::result_out_of_range || v > kLargestCount)
        return Length::TooLarge;
    n = static_cast<std::size_t>(v);
    return Length::Whole;
}

} // namespace

bool is_numeric_read(std::string_view v) {
    const char* p = v.data();
    const char* end = p + v.size();
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const char* digits = p;
    while (p < end && is_digit(*p))
        ++p;
    std::ptrdiff_t count = p - digits;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        while (p < end && is_digit(*p))
            ++p;
        count += p - fraction;
    }
    if (count == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= end || !is_digit(*p))
            return false;
        while (p < end && is_digit(*p))
            ++p;
    }
    return p == end;
}

FormatRule::FormatRule(std::string_view format, const FormatLocale& locale, bool utf8)
    : format_(format), locale_(&locale) {
    // Exact names, letter case included; only the mask prefix ignores case.
    if (format.empty())
        kind_ = Kind::None;
    else if (format == kUpperCase)
        kind_ = Kind::Upper;
    else if (format == kLowerCase)
        kind_ = Kind::Lower;
    else if (format == kProperCase)
        kind_ = Kind::Proper;
    else if (format == kLeftTrim)
        kind_ = Kind::LeftTrim;
    else if (format == kRightTrim)
        kind_ = Kind::RightTrim;
    else if (format == kAllTrim)
        kind_ = Kind::AllTrim;
    else if (format == kNumeric)
        kind_ = Kind::Numeric;
    else if (format == kAlpha)
        kind_ = Kind::Alpha;
    else if (format == kBlank)
        kind_ = Kind::Blank;
    else if (format.starts_with(kTruncate)) {
        kind_ = Kind::Truncate;
        // The length is written after "Truncate=", from the format's tenth character on.
        constexpr std::size_t kLengthAt = kTruncate.size() + 1;
        std::string_view rest = format.size() > kLengthAt ? format.substr(kLengthAt) : std::string_view{};
        switch (whole_length(rest, length_)) {
        case Length::Whole: break;
        case Length::NotWhole:
            error_ = "The format \"" + format_ + "\" does not give the length as a whole number";
            break;
        case Length::TooLarge:
            error_ = too_large_number("The length in the format \"" + format_ + "\"");
            error_.pop_back(); // the row is named after it
            break;
        }
    } else if (format == kDecimalize)
        kind_ = Kind::Decimalize;
    else if (format.size() >= 5 && to_upper(format.substr(0, 5)) == kMaskPrefix) {
        kind_ = Kind::Mask;
        std::string_view pattern(format_);
        std::size_t at = 5;
        while (at < pattern.size()) {
            std::size_t open = pattern.find('[', at);
            if (open == std::string_view::npos) {
                mask_.push_back({0, at, pattern.size() - at});
                break;
            }
            if (open > at) {
                mask_.push_back({0, at, open - at});
                at = open;
                continue;
            }
            std::size_t close = pattern.find(']', open);
            if (close == std::string_view::npos) {
                // No "]" follows: the rest is literal, the walk ends here.
                mask_.push_back({0, open, pattern.size() - open});
                break;
            }
            const std::string_view number = pattern.substr(open + 1, close - open - 1);
            double k = whole(leading_number(number));
            if (k < 1 || beyond_any_count(number)) {
                mask_error_ = true;
                break;
            }
            mask_.push_back({to_index(k), 0, 0});
            at = close + 1;
        }
        for (const MaskPiece& p : mask_) {
            if (p.position == 0) {
                mask_layout_.append(format_, p.begin, p.size);
            } else {
                mask_slots_.push_back({mask_layout_.size(), p.position - 1});
                mask_layout_.push_back(' ');
                mask_reach_ = std::max(mask_reach_, p.position);
            }
        }
        if (mask_layout_.size() <= 16) {
            mask_block_ = mask_layout_;
            mask_block_.resize(16, ' ');
        }
    } else {
        kind_ = Kind::Picture;
        picture_.emplace(format);
    }
    as_is_ = kind_ == Kind::None || kind_ == Kind::Alpha || kind_ == Kind::Numeric;
    if (utf8) {
        utf8_ = kind_ == Kind::Upper || kind_ == Kind::Lower || kind_ == Kind::Proper ||
                kind_ == Kind::Truncate || kind_ == Kind::Mask;
        if (kind_ == Kind::Upper || kind_ == Kind::Lower || kind_ == Kind::Proper)
            utf8_case_ = &utf8_case();
    }
}

const char* FormatRule::byte_table() const {
    if (utf8_)
        return nullptr;
    return kind_ == Kind::Upper ? kCase.upper : kind_ == Kind::Lower ? kCase.lower : nullptr;
}

ValueStatus FormatRule::append_formatted(std::string_view in, TextBuffer& out, bool& number,
                                         std::string& message) const {
    number = false;
    if (utf8_) [[unlikely]]
        return append_utf8(in, out, message);
    switch (kind_) {
    case Kind::None:
    case Kind::Alpha:
    case Kind::Numeric: out.append(in); break;
    case Kind::Upper:
    case Kind::Lower: {
        const char* table = kind_ == Kind::Upper ? kCase.upper : kCase.lower;
        char* to = out.room(in.size());
        for (char c : in)
            *to++ = table[static_cast<unsigned char>(c)];
        out.set_end(to);
        break;
    }
    case Kind::Proper:
    case Kind::LeftTrim:
    case Kind::RightTrim:
    case Kind::AllTrim:
    case Kind::Blank: out.set_end(put(in, out.room(in.size()))); break;
    case Kind::Truncate:
        if (!error_.empty()) {
            message = error_;
            return ValueStatus::Fail;
        }
        out.set_end(put(in, out.room(in.size())));
        break;
    case Kind::Decimalize: {
        double n = leading_number(in);
        if (n > 0 && std::isfinite(n)) {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, n / 100, std::chars_format::general, 15);
            out.append(buf, static_cast<std::size_t>(r.ptr - buf));
            number = true;
        } else {
            out.append(in);
        }
        break;
    }
    case Kind::Mask:
        if (mask_error_) {
            message = "Error in ";
            message += in;
            return ValueStatus::MaskError;
        }
        // The literals and a byte per position: room made once.
        out.set_end(put(in, out.room(mask_layout_.size())));
        break;
    case Kind::Picture: picture_->format(in, *locale_, out); break;
    }
    return ValueStatus::Ok;
}

bool FormatRule::puts_bytes() const {
    switch (kind_) {
    case Kind::Proper:
    case Kind::Truncate:
    case Kind::Mask: return !utf8_ && error_.empty() && !mask_error_;
    case Kind::LeftTrim:
    case Kind::RightTrim:
    case Kind::AllTrim:
    case Kind::Blank: return true;
    default: return false;
    }
}

char* FormatRule::put(std::string_view in, char* to) const {
    auto copy = [&to](std::string_view t) {
        copy_bytes(to, t.data(), t.size());
        return to + t.size();
    };
    switch (kind_) {
    case Kind::Proper:
        for (std::size_t i = 0; i < in.size(); ++i)
            // Case pairs are letters, all at 65 or above, so the source byte decides.
            *to++ = i == 0 || static_cast<unsigned char>(in[i - 1]) < kWordBreakBelow ? up(in[i]) : low(in[i]);
        return to;
    case Kind::LeftTrim: return copy(in.substr(std::min(in.find_first_not_of(' '), in.size())));
    case Kind::RightTrim: {
        std::size_t last = in.find_last_not_of(' ');
        return copy(in.substr(0, last == std::string_view::npos ? 0 : last + 1));
    }
    case Kind::AllTrim: {
        const std::string_view t = trim_spaces(in);
        // Only the ends need cutting unless spaces repeat inside.
        if (t.find("  ") == std::string_view::npos)
            return copy(t);
        bool space = false;
        for (const char c : t) {
            // A run of spaces inside leaves its first.
            if (c != ' ' || !space)
                *to++ = c;
            space = c == ' ';
        }
        return to;
    }
    case Kind::Truncate: return copy(in.substr(0, std::min(in.size(), length_)));
    case Kind::Mask:
        if (in.size() >= mask_reach_) {
            copy_bytes(to, mask_layout_.data(), mask_layout_.size());
            for (const MaskSlot& slot : mask_slots_)
                to[slot.at] = in[slot.from];
            return to + mask_layout_.size();
        }
        for (const MaskPiece& p : mask_) {
            if (p.position == 0) {
                copy_bytes(to, format_.data() + p.begin, p.size);
                to += p.size;
            } else if (p.position <= in.size()) {
                *to++ = in[p.position - 1];
            }
        }
        return to;
    default: return to;
    }
}

ValueStatus FormatRule::append_utf8(std::string_view in, TextBuffer& out, std::string& message) const {
    switch (kind_) {
    case Kind::Upper: append_case_utf8<CaseMode::Upper>(in, out, *utf8_case_); break;
    case Kind::Lower: append_case_utf8<CaseMode::Lower>(in, out, *utf8_case_); break;
    case Kind::Proper: append_case_utf8<CaseMode::Proper>(in, out, *utf8_case_); break;
    case Kind::Truncate: {
        if (!error_.empty()) {
            message = error_;
            return ValueStatus::Fail;
        }
        // No more characters than bytes: a short value needs no counting, nor
        // does an ASCII start.
        std::size_t keep = in.size();
        if (keep > length_)
            keep = has_high_bytes(in.substr(0, length_)) ? utf8_prefix(in, length_) : length_;
        out.append(in.data(), keep);
        break;
    }
    case Kind::Mask:
        if (mask_error_) {
            message = "Error in ";
            message += in;
            return ValueStatus::MaskError;
        }
        for (const MaskPiece& p : mask_) {
            if (p.position == 0) {
                out.append(format_.data() + p.begin, p.size);
            } else if (p.position <= in.size()) {
                const std::size_t at = utf8_prefix(in, p.position - 1);
                if (at < in.size())
                    out.append(in.data() + at, utf8_char_size(in.data() + at, in.data() + in.size()));
            }
        }
        break;
    default: break;
    }
    return ValueStatus::Ok;
}

RowRule::RowRule(const SpecRow& row, std::size_t position, std::size_t capacity,
                 const FormatLocale& locale, bool utf8)
    : yields_(!row.empty()), position_(position), text_(row.text), format_(row.format, locale, utf8) {
    const std::string where = " in row " + std::to_string(position + 1);
    // Source index: the row's own position, or the number the lineup begins with.
    if (row.lineup.empty()) {
        source_ = position;
    } else {
        std::size_t space = row.lineup.find(' ');
        std::string_view head = std::string_view(row.lineup).substr(0, space);
        if (space == std::string::npos || !reads_as_number(head)) {
            error_ = "The Destination Lineup \"" + row.lineup + "\"" + where +
                     " does not begin with a field number followed by a space.";
            general_ = true;
            return;
        }
        double k = whole(leading_number(head));
        if (k < 1 || k > static_cast<double>(capacity)) {
            error_ = "The Destination Lineup \"" + row.lineup + "\"" + where +
                     " names a field outside the record (records have " +
                     capacity_text(capacity) + ").";
            general_ = true;
            return;
        }
        source_ = to_index(k) - 1;
    }
    // Text: used when it holds more than spaces; merge references resolved.
    use_text_ = !is_blank(text_);
    general_ = use_text_;
    if (!use_text_)
        return;
    text_blocks_ = text_;
    text_blocks_.append(16, '\0');
    std::string_view t(text_);
    std::size_t at = 0;
    while (true) {
        std::size_t open = t.find('[', at);
        if (open == std::string_view::npos) {
            if (at < t.size())
                pieces_.push_back({std::string::npos, at, t.size() - at});
            break;
        }
        if (open > at)
            pieces_.push_back({std::string::npos, at, open - at});
        std::size_t close = t.find(']', open);
        double k = whole(leading_number(t.substr(open + 1, close == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : close - open - 1)));
        if (k < 1 || k > static_cast<double>(capacity)) {
            error_ = "The Text \"" + text_ + "\"" + where +
                     " refers to a field outside the record (records have " +
                     capacity_text(capacity) + ").";
            return;
        }
        pieces_.push_back({to_index(k) - 1, 0, 0});
        // Without a "]" only the "[" itself is replaced.
        at = close == std::string_view::npos ? open + 1 : close + 1;
    }
}

void RowRule::name_row(std::string& message) const {
    message += " (row " + std::to_string(position_ + 1) + ").";
}

template <class Record>
ValueStatus RowRule::append_value_general(const Record& record, TextBuffer& out,
                                         bool& number, std::string& message) const {
    number = false;
    if (!error_.empty()) {
        message = error_;
        return ValueStatus::Fail;
    }
    std::string_view in;
    if (!use_text_) {
        in = record.value(source_);
    } else if (format_.as_is()) {
        // Nothing to format: the merged text goes straight out.
        for (const TextPiece& p : pieces_) {
            if (p.field == std::string::npos)
                out.append(text_.data() + p.begin, p.size);
            else
                out.append(record.value(p.field));
        }
        return ValueStatus::Ok;
    } else {
        merged_.clear();
        for (const TextPiece& p : pieces_) {
            if (p.field == std::string::npos)
                merged_.append(text_.data() + p.begin, p.size);
            else
                merged_.append(record.value(p.field));
        }
        in = merged_.view();
    }
    ValueStatus s = format_.append(in, out, number, message);
    if (s == ValueStatus::Fail)
        name_row(message);
    return s;
}

template ValueStatus RowRule::append_value_general(const SourceRecord&, TextBuffer&, bool&, std::string&) const;
template ValueStatus RowRule::append_value_general(const LineRecord&, TextBuffer&, bool&, std::string&) const;

} // namespace tabrino
