#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tabrino {

// Files are 8-bit text and every byte is one character: Latin-1 maps each byte to
// one character and back without loss, so boxes round-trip any path or value.
inline QString toQt(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string fromQt(const QString& s) {
    QByteArray b = s.toLatin1();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Paths typed into boxes may hold characters beyond Latin-1; the file system
// takes them in its own encoding.
inline std::string pathFromQt(const QString& s) {
    QByteArray b = s.toLocal8Bit();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace tabrino
