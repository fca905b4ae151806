/*
 * Converts between file bytes and QString, treating any encoding other than Western as UTF-8.
 * Decoding through toQt() is tolerant and shows every byte somehow, while encodeText() is strict
 * and gives up at the first character that Western cannot hold. messageToQt() picks the encoding
 * from the bytes themselves and then relies on toQt().
 */
#include "app/text_codec.h"

namespace tabrino {

namespace {

void appendWestern(std::string_view bytes, QString& out) {
    // Plain char may be signed: without the inner cast, byte 0xE9 could arrive as -23 instead of
    // 233.
    for (char b : bytes)
        out += QChar(static_cast<char16_t>(western_char(static_cast<unsigned char>(b))));
}

} // namespace

QString toQt(std::string_view bytes, Encoding encoding) {
    QString out;
    // Enough for both encodings, as UTF-8 never yields more UTF-16 units than it has bytes.
    out.reserve(static_cast<qsizetype>(bytes.size()));
    if (encoding == Encoding::Western) {
        appendWestern(bytes, out);
        return out;
    }
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    // Bytes 41 E9 42 give the run "A", then E9 alone as é, then the run "B". Each pass consumes at
    // least one byte, so the loop ends even when a run is empty.
    while (p < end) {
        // Runs of valid UTF-8 go through Qt's decoder; a stray byte shows as itself.
        const char* run = p;
        while (p < end) {
            std::size_t n = utf8_sequence(p, end);
            if (n == 0)
                break;
            p += n;
        }
        out += QString::fromUtf8(run, static_cast<qsizetype>(p - run));
        if (p < end)
            appendWestern(std::string_view(p++, 1), out);
    }
    return out;
}

std::optional<std::string> encodeText(const QString& text, Encoding encoding, QChar* refused) {
    if (encoding != Encoding::Western)
        return text.toUtf8().toStdString();
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        // A character beyond U+FFFF arrives as two surrogates; the first one is refused, and it is
        // that half which the caller receives.
        const int byte = c.isSurrogate() ? -1 : western_byte(c.unicode());
        if (byte < 0) {
            if (refused != nullptr)
                *refused = c;
            return std::nullopt;
        }
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

QString messageToQt(std::string_view text) {
    return toQt(text, is_utf8(text) ? Encoding::Utf8 : Encoding::Western);
}

} // namespace tabrino
