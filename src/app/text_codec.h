#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_format.h"

namespace tabrino {

// File bytes on screen, in the file's encoding: Western through the whole
// Windows-1252 table (every byte one character, so any byte round-trips), UTF-8
// as UTF-8 (a byte that is not part of a sequence shows as its Western character).
QString toQt(std::string_view bytes, Encoding encoding = Encoding::Western);

// Screen text as file bytes in an encoding; nothing when the encoding has no byte
// for one of its characters, which `refused` then receives.
std::optional<std::string> encodeText(const QString& text, Encoding encoding, QChar* refused = nullptr);

// The text of a message box: UTF-8 where it reads as such (typed text, paths),
// else the Western code page (values from a Western file).
QString messageToQt(std::string_view text);

// Text typed into a box, as the engines take it: UTF-8, which a run turns into
// its file's bytes once it knows the file's encoding.
inline std::string typedText(const QString& text) { return text.toUtf8().toStdString(); }

// Paths typed into boxes go to the file system in its own encoding.
inline std::string pathFromQt(const QString& s) {
    QByteArray b = s.toLocal8Bit();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace tabrino
