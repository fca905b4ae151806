#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabrino {

// How a file's bytes make text. Western is the program's own 8-bit code page
// (the Windows-1252 layout, every byte one character); UTF-16 sources are read as
// their text and handed on as UTF-8.
enum class Encoding : std::uint8_t { Western, Utf8, Utf16LE, Utf16BE };

// Where lines end: the CR rule (a CR, with an LF after it skipped; a lone LF is
// data), or line feeds (a CR before the LF belongs to the line end; a lone CR is data).
enum class LineEnds : std::uint8_t { CR, LF };

// What the user chose; Automatic looks at the start of the file.
enum class EncodingChoice : std::uint8_t { Automatic, Utf8, Western };
enum class LineEndsChoice : std::uint8_t { Automatic, CR, LF };

struct TextChoice {
    EncodingChoice encoding = EncodingChoice::Automatic;
    LineEndsChoice line_ends = LineEndsChoice::Automatic;
    bool operator==(const TextChoice&) const = default;
};

// The text of one file as a run reads it.
struct TextFormat {
    Encoding encoding = Encoding::Western;
    LineEnds line_ends = LineEnds::CR;
    // The file starts with a byte-order mark of its encoding, which is not text.
    bool bom = false;

    // The methods see UTF-8 for UTF-8 and UTF-16 files alike.
    bool utf8() const { return encoding != Encoding::Western; }
    bool utf16() const { return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE; }
    // Bytes of the mark at the file's start.
    std::size_t bom_size() const { return !bom ? 0 : utf16() ? 2 : 3; }
    // For the user: "UTF-8, LF line ends", "Western (Windows-1252), CR LF line ends".
    std::string describe() const;
    bool operator==(const TextFormat&) const = default;
};

// How much of a file's start the detection looks at.
inline constexpr std::size_t kDetectionBytes = 64 * 1024;
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Decides a file's text from its first bytes (up to kDetectionBytes): a
// byte-order mark decides; else valid UTF-8 with at least one multi-byte
// character is UTF-8; else Western. Line ends are LF when the start holds a line
// feed and no carriage return. A forced choice wins over what the bytes say.
TextFormat detect_text(std::string_view head, TextChoice choice = {});

// UTF-8 with strict sequences (no overlong forms, surrogates or values past
// U+10FFFF). The length of the valid sequence at p, or 0 when none starts there.
std::size_t utf8_sequence(const char* p, const char* end);

// One character of a UTF-8 text: a valid sequence, or a single byte that is not
// part of one (such bytes pass through and count as one character each).
inline std::size_t utf8_char_size(const char* p, const char* end) {
    if (static_cast<unsigned char>(*p) < 0x80)
        return 1;
    std::size_t n = utf8_sequence(p, end);
    return n == 0 ? 1 : n;
}

// Characters in a UTF-8 text.
std::size_t utf8_length(std::string_view s);
// Bytes taken by the first `chars` characters of a UTF-8 text (all of it when shorter).
std::size_t utf8_prefix(std::string_view s, std::size_t chars);
// True when the text is UTF-8 throughout; `allow_cut_end` accepts a sequence cut
// off by the end (the start of a longer file).
bool is_utf8(std::string_view s, bool allow_cut_end = false);
// True when a byte of the text is above 0x7F.
bool has_high_bytes(std::string_view s);

// The Windows-1252 code page: the character of a byte (the five bytes it leaves
// open map to the C1 controls of the same number, so every byte round-trips),
// and the byte of a character, or -1 when the code page has none.
char32_t western_char(unsigned char byte);
int western_byte(char32_t c);

// Appends the UTF-8 of a character (no checks: surrogates are written as they are,
// so that a lone one in UTF-16 is kept rather than lost).
void append_utf8(char32_t c, std::string& out);

// Turns a UTF-16 stream into UTF-8. A unit or surrogate pair cut between two calls
// is kept for the next; finish() writes what is left (a lone byte as it is).
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}
    void decode(std::string_view in, std::string& out);
    void finish(std::string& out);

private:
    bool big_endian_;
    int pending_byte_ = -1;
    char32_t high_ = 0;
};

// Text that a user typed, as the front ends get it (UTF-8), in the bytes of a
// run's file: as it is for UTF-8, through the Windows-1252 table for Western.
// Text that is not valid UTF-8 is taken as the bytes it is. False, with the reason
// in `error`, when a Western file cannot hold one of its characters.
bool typed_text_for(std::string_view typed, const TextFormat& run, std::string& out, std::string& error);

} // namespace tabrino
