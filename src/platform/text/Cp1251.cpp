/*
 * Decodes and encodes single-byte Cp1251 text through the code-page tables, with one byte for each
 * UTF-16 unit.
 */
#include "platform/text/Cp1251.h"

#include "platform/core/CodePages.h"

namespace textfiles {

using codepage::Page;

QString decodeCp1251(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (const char ch : bytes) *p++ = QChar(static_cast<char16_t>(codepage::toUnicode(Page::Cp1251, static_cast<std::uint8_t>(ch))));
    return out;
}

QByteArray encodeCp1251(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A surrogate pair is consumed as one character. Like a lone surrogate, it becomes a
        // single '?'.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        const int b = ch.isSurrogate() ? -1 : codepage::fromUnicode(Page::Cp1251, ch.unicode());
        out.append(b >= 0 ? static_cast<char>(b) : '?');
    }
    return out;
}

// Round-trips the text, so every character that Cp1251 cannot hold comes back as '?'.
QString fitCp1251(QStringView text) { return decodeCp1251(encodeCp1251(text)); }

}  // namespace textfiles
